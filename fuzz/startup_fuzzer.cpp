// Arbitrary bytes as a startup file: the INI lookup directly, the platform's
// lookup through a file, and a DirectorySource built from the file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "archive/directory_source.h"
#include "archive/element_source.h"
#include "frame/error.h"
#include "fuzz_files.h"
#include "platform/services.h"
#include "platform/posix/ini_reader.h"

namespace {

using doz::platform::posix::kProfileValueLimit;
using doz::platform::posix::LookUpProfileString;

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

struct Query {
    const char* section;
    const char* key;
    const char* fallback;
};
// What the startup file reader asks.
constexpr Query kStartupQueries[] = {
    {"Path", "Scenario", "!"},       {"Path", "Bitmap", ""},          {"Path", "Wave", ""},
    {"Path", "Midi", ""},            {"Path", "SysEx", ""},           {"Extention", "Scenario", "sco"},
    {"Extention", "Bitmap", "bmp"},  {"Extention", "Wave", "wav"},    {"Extention", "Midi", "mds"},
    {"Extention", "SysEx", "syx"},
};

// The lookup straight from memory and the platform's lookup through the file
// must agree, and neither may exceed a value's limit. A value read from the
// file ends at a NUL byte, so only a fallback can hold one.
void LookUp(std::string_view text, const std::string& path, const std::string& section, const std::string& key,
            const std::string& fallback) {
    const std::string value = LookUpProfileString(text, section, key, fallback);
    Check(value.size() <= kProfileValueLimit);
    if (fallback.find('\0') == std::string::npos) Check(value.find('\0') == std::string::npos);
    const std::string viaFile = doz::platform::DefaultServices().system.ReadProfileString(section, key, fallback, path);
    Check(viaFile == value);
}

void BuildDirectorySource(const std::string& path) {
    const auto platform = doz::platform::DefaultServices();
    try {
        doz::archive::DirectorySource source(platform.files, platform.system, path);
        for (const auto& [type, directory] : source.Layout().directories) Check(directory.size() <= kProfileValueLimit);
        for (const auto& [type, extension] : source.Layout().extensions) Check(extension.size() <= kProfileValueLimit);
        for (std::uint8_t type : {doz::archive::kScenarioType, doz::archive::kBitmapType, doz::archive::kWaveType,
                                  doz::archive::kMidiType, doz::archive::kSysExType, std::uint8_t{0}}) {
            const std::string elementPath = source.ElementPath(type, "NAME");
            Check(elementPath.find("NAME.") != std::string::npos);
        }
    } catch (const doz::frame::Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The whole input is the file.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path =
        doz::fuzz::WriteFuzzFile("startup.ini", std::span(reinterpret_cast<const std::byte*>(data), size));
    for (const Query& query : kStartupQueries) LookUp(text, path, query.section, query.key, query.fallback);
    BuildDirectorySource(path);

    // Section, key and fallback taken from the input, the rest as the file.
    FuzzedDataProvider provider(data, size);
    const std::string section = provider.ConsumeRandomLengthString(40);
    const std::string key = provider.ConsumeRandomLengthString(40);
    const std::string fallback = provider.ConsumeRandomLengthString(300);
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const std::string restPath =
        doz::fuzz::WriteFuzzFile("query.ini", std::span(reinterpret_cast<const std::byte*>(rest.data()), rest.size()));
    LookUp(rest, restPath, section, key, fallback);
    return 0;
}
