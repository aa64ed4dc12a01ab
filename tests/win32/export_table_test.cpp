// doz2orar.dll as a host sees it: the names and ordinals of its exports, the
// import library, and the calling convention of every export.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "doz2orar.h"
#include "stack_probe.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

struct ExportCase {
    const char* name;
    WORD ordinal;
    int argumentBytes;  // what a __stdcall callee removes from the stack
};

// Every export of the DLL, numbered in alphabetical order of its name.
const ExportCase kExports[] = {
    {"Vuv2Close", 1, 4},        {"Vuv2Extract", 2, 16},     {"Vuv2FreeElement", 3, 8},
    {"Vuv2GetElement", 4, 12},  {"Vuv2GetErrorText", 5, 8}, {"Vuv2GetSize", 6, 8},
    {"Vuv2Open", 7, 4},         {"DibBeginPaint", 8, 8},    {"DibClose", 9, 4},
    {"DibEndPaint", 10, 4},     {"DibOpen", 11, 8},         {"DibPaint", 12, 20},
    {"DibSize", 13, 4},         {"PalChangePalette", 22, 8},
    {"MidiClose", 14, 4},       {"MidiEnable", 15, 8},      {"MidiIsEnabled", 16, 4},
    {"MidiIsPlaying", 17, 4},   {"MidiLoad", 18, 8},        {"MidiOpen", 19, 8},
    {"MidiPlay", 20, 8},        {"MidiStop", 21, 4},        {"WaveClose", 23, 4},
    {"WaveEnable", 24, 8},      {"WaveIsEnabled", 25, 4},   {"WaveIsPlaying", 26, 4},
    {"WaveOpen", 27, 12},       {"WavePlay", 28, 8},        {"WaveStop", 29, 4},
    {"WaveWait", 30, 4},
};

WORD HighestOrdinal() {
    WORD highest = 0;
    for (const ExportCase& e : kExports) highest = e.ordinal > highest ? e.ordinal : highest;
    return highest;
}

// Function addresses as plain addresses, to compare them whatever their type.
const void* Address(FARPROC procedure) {
    return reinterpret_cast<const void*>(reinterpret_cast<void (*)()>(procedure));
}
template <class Function>
const void* Address(Function* function) {
    return reinterpret_cast<const void*>(function);
}
// An exported procedure as the function pointer type a host declares.
template <class Function>
Function As(FARPROC procedure) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(procedure));
}

// The DLL, loaded from beside the test program.
class Dll {
public:
    Dll() : module_(LoadLibraryA("doz2orar.dll")) {}
    Dll(const Dll&) = delete;
    Dll& operator=(const Dll&) = delete;
    ~Dll() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    HMODULE Get() const { return module_; }

private:
    HMODULE module_;
};

// The names in the export directory of a loaded module, in table order.
std::vector<std::string> ExportedNames(HMODULE module, DWORD& ordinalBase, DWORD& functionCount) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::vector<std::string> names;
    ordinalBase = 0;
    functionCount = 0;
    if (entry.VirtualAddress == 0) return names;
    const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    ordinalBase = directory->Base;
    functionCount = directory->NumberOfFunctions;
    const auto* nameOffsets = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
    for (DWORD i = 0; i < directory->NumberOfNames; ++i)
        names.emplace_back(reinterpret_cast<const char*>(base + nameOffsets[i]));
    return names;
}

TEST(ExportTable, EachExportIsFoundByNameAndByItsOrdinal) {
    Dll dll;
    ASSERT_NE(dll.Get(), nullptr) << "LoadLibraryA failed: " << GetLastError();
    for (const ExportCase& e : kExports) {
        SCOPED_TRACE(e.name);
        const void* byName = Address(GetProcAddress(dll.Get(), e.name));
        const void* byOrdinal = Address(GetProcAddress(dll.Get(), MAKEINTRESOURCEA(e.ordinal)));
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName, byOrdinal);
    }
}

TEST(ExportTable, HoldsExactlyTheUndecoratedNames) {
    Dll dll;
    ASSERT_NE(dll.Get(), nullptr);
    DWORD base = 0;
    DWORD count = 0;
    const std::vector<std::string> names = ExportedNames(dll.Get(), base, count);
    std::set<std::string> expected;
    for (const ExportCase& e : kExports) expected.insert(e.name);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(names.size(), std::size(kExports));  // no name twice
    EXPECT_EQ(base, 1u);
    EXPECT_EQ(count, HighestOrdinal());  // numbered up to the last name
}

TEST(ExportTable, DecoratedSpellingsAreNotExported) {
    Dll dll;
    ASSERT_NE(dll.Get(), nullptr);
    for (const ExportCase& e : kExports) {
        const std::string stdcallName = std::string(e.name) + "@" + std::to_string(e.argumentBytes);
        for (const std::string& spelling : {stdcallName, "_" + stdcallName, "_" + std::string(e.name)}) {
            EXPECT_EQ(Address(GetProcAddress(dll.Get(), spelling.c_str())), nullptr) << spelling;
        }
    }
}

// A host linked against the import library reaches the same functions.
TEST(ExportTable, ImportLibraryBindsTheDecoratedSymbolsToThePlainExports) {
    Dll dll;
    ASSERT_NE(dll.Get(), nullptr);
    const struct {
        const char* name;
        const void* imported;
    } bound[] = {
        {"Vuv2Close", Address(&Vuv2Close)},
        {"Vuv2Extract", Address(&Vuv2Extract)},
        {"Vuv2FreeElement", Address(&Vuv2FreeElement)},
        {"Vuv2GetElement", Address(&Vuv2GetElement)},
        {"Vuv2GetErrorText", Address(&Vuv2GetErrorText)},
        {"Vuv2GetSize", Address(&Vuv2GetSize)},
        {"Vuv2Open", Address(&Vuv2Open)},
        {"DibBeginPaint", Address(&DibBeginPaint)},
        {"DibClose", Address(&DibClose)},
        {"DibEndPaint", Address(&DibEndPaint)},
        {"DibOpen", Address(&DibOpen)},
        {"DibPaint", Address(&DibPaint)},
        {"DibSize", Address(&DibSize)},
        {"PalChangePalette", Address(&PalChangePalette)},
        {"MidiClose", Address(&MidiClose)},
        {"MidiEnable", Address(&MidiEnable)},
        {"MidiIsEnabled", Address(&MidiIsEnabled)},
        {"MidiIsPlaying", Address(&MidiIsPlaying)},
        {"MidiLoad", Address(&MidiLoad)},
        {"MidiOpen", Address(&MidiOpen)},
        {"MidiPlay", Address(&MidiPlay)},
        {"MidiStop", Address(&MidiStop)},
        {"WaveClose", Address(&WaveClose)},
        {"WaveEnable", Address(&WaveEnable)},
        {"WaveIsEnabled", Address(&WaveIsEnabled)},
        {"WaveIsPlaying", Address(&WaveIsPlaying)},
        {"WaveOpen", Address(&WaveOpen)},
        {"WavePlay", Address(&WavePlay)},
        {"WaveStop", Address(&WaveStop)},
        {"WaveWait", Address(&WaveWait)},
    };
    for (const auto& b : bound) EXPECT_EQ(b.imported, Address(GetProcAddress(dll.Get(), b.name))) << b.name;
}

// --- Calling convention ---------------------------------------------------------

extern "C" int __cdecl CdeclTwo(int a, int b) { return a + b; }
extern "C" int __stdcall StdcallTwo(int a, int b) { return a - b; }

TEST(StackProbe, TellsACallerCleanedCalleeFromACalleeCleanedOne) {
    const std::uint32_t arguments[] = {7, 5};
    const ProbedCall cdeclCall = ProbeCall(Address(&CdeclTwo), arguments);
    EXPECT_EQ(cdeclCall.result, 12u);
    EXPECT_EQ(cdeclCall.bytesLeft, 8);
    const ProbedCall stdcallCall = ProbeCall(Address(&StdcallTwo), arguments);
    EXPECT_EQ(stdcallCall.result, 2u);
    EXPECT_EQ(stdcallCall.bytesLeft, 0);
}

std::uint32_t Word(const void* pointer) { return std::uint32_t(reinterpret_cast<std::uintptr_t>(pointer)); }

// Every export removes exactly its own arguments, on success and on failure.
TEST(ExportTable, EveryExportRemovesItsArguments) {
    TempDir dir;
    dir.WriteText("SCO/OPEN.sco", "script");
    const std::string startup = dir.WriteText("GAME.INI", "[Path]\r\nScenario=" + dir.Native("SCO") + "\r\n");
    const std::string extracted = dir.Native("copy.sco");
    const std::string missingFile = dir.Native("none.ini");
    char text[64] = {};
    const char kOpen[] = "OPEN";
    const char kNone[] = "NONE";

    Dll dll;
    ASSERT_NE(dll.Get(), nullptr);
    auto entry = [&](const char* name) { return Address(GetProcAddress(dll.Get(), name)); };

    const ProbedCall open = ProbeCall(entry("Vuv2Open"), std::vector<std::uint32_t>{Word(startup.c_str())});
    ASSERT_EQ(open.bytesLeft, 0);
    ASSERT_NE(open.result, 0u);
    const std::uint32_t source = open.result;

    const ProbedCall element = ProbeCall(entry("Vuv2GetElement"), std::vector<std::uint32_t>{source, 's', Word(kOpen)});
    ASSERT_EQ(element.bytesLeft, 0);
    ASSERT_NE(element.result, 0u);

    const struct {
        const char* name;
        std::vector<std::uint32_t> arguments;
    } calls[] = {
        {"Vuv2GetSize", {source, element.result}},
        {"Vuv2FreeElement", {source, element.result}},
        {"Vuv2GetElement", {source, 's', Word(kNone)}},  // fails
        {"Vuv2Extract", {source, 's', Word(kOpen), Word(extracted.c_str())}},
        {"Vuv2Extract", {source, 's', Word(kNone), Word(extracted.c_str())}},  // fails
        {"Vuv2GetErrorText", {Word(text), sizeof text}},
        {"Vuv2Open", {Word(missingFile.c_str())}},  // fails
        {"DibOpen", {source, Word(kNone)}},           // fails
        {"DibClose", {0}},                            // fails
        {"DibBeginPaint", {0, 0}},                    // fails
        {"DibPaint", {0, 1, 2, 0, SRCCOPY}},          // fails
        {"DibEndPaint", {0}},                         // fails
        {"DibSize", {0}},                             // fails: 0 x 0 in EDX:EAX
        {"PalChangePalette", {0, FALSE}},
        {"MidiOpen", {0, 2}},          // fails
        {"MidiClose", {0}},
        {"MidiEnable", {0, 1}},        // fails
        {"MidiIsEnabled", {0}},        // fails
        {"MidiIsPlaying", {0}},        // fails
        {"MidiLoad", {0, Word(kOpen)}},  // fails
        {"MidiPlay", {0, 1}},          // fails
        {"MidiStop", {0}},             // fails
        {"WaveOpen", {0, 4096, 2}},    // fails
        {"WaveClose", {0}},
        {"WaveEnable", {0, 1}},        // fails
        {"WaveIsEnabled", {0}},        // fails
        {"WaveIsPlaying", {0}},        // fails
        {"WavePlay", {0, Word(kOpen)}},  // fails
        {"WaveStop", {0}},             // fails
        {"WaveWait", {0}},             // fails
        {"Vuv2Close", {source}},
        {"Vuv2Close", {0}},
    };
    for (const auto& call : calls) {
        const ProbedCall probed = ProbeCall(entry(call.name), call.arguments);
        EXPECT_EQ(probed.bytesLeft, 0) << call.name;
    }
    EXPECT_EQ(ReadFileBytes(extracted), Bytes("script"));
}

// The same through the function pointer types a host declares with WINAPI.
TEST(ExportTable, WinapiFunctionPointersCallTheExports) {
    Dll dll;
    ASSERT_NE(dll.Get(), nullptr);
    using GetErrorTextFn = int(WINAPI*)(char*, int);
    using CloseFn = int(WINAPI*)(HVUV2);
    const auto getErrorText = As<GetErrorTextFn>(GetProcAddress(dll.Get(), "Vuv2GetErrorText"));
    const auto close = As<CloseFn>(GetProcAddress(dll.Get(), "Vuv2Close"));
    ASSERT_NE(getErrorText, nullptr);
    ASSERT_NE(close, nullptr);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    const int length = getErrorText(buffer, 1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');  // nothing past `length`
    EXPECT_EQ(close(nullptr), 1);
}

}  // namespace
}  // namespace doz::test
