// Arbitrary bytes as a packed archive: open it, then read back every element
// of its index and every stored copy, and hand it to the source factory.
//
// Each input is tried twice: as the whole file, and with its bytes from
// offset 12 on as a table at 65,536 (the first place a table can be mapped
// from), the space before it filled with the input repeated, so that short
// inputs reach the element reading too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/packed_archive.h"
#include "archive/source_factory.h"
#include "frame/error.h"
#include "fuzz_files.h"
#include "platform/owned.h"
#include "platform/services.h"

namespace {

using doz::archive::ElementCopy;
using doz::archive::PackedArchive;

// Reads every byte of a block, so that a block shorter than its size shows.
void ReadAll(const std::byte* block, std::uint32_t size) {
    std::uint8_t sum = 0;
    for (std::uint32_t i = 0; i < size; ++i) sum = std::uint8_t(sum + std::to_integer<std::uint8_t>(block[i]));
    volatile std::uint8_t sink = sum;
    static_cast<void>(sink);
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Gets a block, checks its size, reads it, gives it back.
template <typename Get>
void ReadBlock(PackedArchive& archive, Get get, std::uint32_t expectedSize) {
    const std::byte* block = nullptr;
    try {
        block = get();
    } catch (const doz::frame::Error&) {
        return;
    }
    Check(block != nullptr);
    Check(archive.GetSize(block) == expectedSize);
    ReadAll(block, expectedSize);
    archive.FreeElement(block);
    Check(archive.GetSize(block) == 0);
    archive.FreeElement(block);  // a second give-back releases nothing
}

void ReadEveryElement(PackedArchive& archive) {
    const auto& index = archive.Index();
    for (const auto& group : index.Groups()) {
        const std::string name(group.key.Name());
        const auto copies = index.CopiesOf(group);
        Check(!copies.empty());
        // The copy chosen is one of the key's copies: its size is one of theirs.
        const std::byte* block = nullptr;
        try {
            block = archive.GetElement(group.key.Type(), name.c_str());
        } catch (const doz::frame::Error&) {
        }
        if (block != nullptr) {
            const std::uint32_t size = archive.GetSize(block);
            bool known = false;
            for (const ElementCopy& copy : copies) known = known || copy.size == size;
            Check(known);
            ReadAll(block, size);
            archive.FreeElement(block);
        }
        for (const ElementCopy& copy : copies) {
            ReadBlock(archive, [&] { return archive.ReadCopy(copy, name.c_str()); }, copy.size);
        }
    }
    // A key that no entry has is refused.
    try {
        archive.GetElement(0xFF, "\xFF no such element");
    } catch (const doz::frame::Error&) {
    }
}

void OpenAndRead(const std::string& path) {
    const auto platform = doz::platform::DefaultServices();
    std::unique_ptr<PackedArchive> archive;
    try {
        archive = std::make_unique<PackedArchive>(
            platform.files, platform.system,
            doz::platform::OwnedHandle(platform.files, platform.files.OpenForReading(path)), '\0');
    } catch (const doz::frame::Error&) {
        return;
    }
    Check(archive->Index().CopyCount() == archive->EntryCount());
    ReadEveryElement(*archive);
}

void OpenThroughFactory(const std::string& path) {
    try {
        const auto source = doz::archive::OpenElementSource(doz::platform::DefaultServices(), path);
        if (auto* archive = dynamic_cast<PackedArchive*>(source.get())) ReadEveryElement(*archive);
    } catch (const doz::frame::Error&) {
    }
}

// The input's bytes from offset 12 on as a table at 65,536.
std::vector<std::byte> WithTableAtFirstView(std::span<const std::byte> input) {
    constexpr std::size_t kTableOffset = doz::archive::kViewAlignment;
    const std::size_t tableBytes = input.size() > doz::archive::kHeaderSize ? input.size() - doz::archive::kHeaderSize : 0;
    std::vector<std::byte> file(kTableOffset + tableBytes);
    if (!input.empty()) {
        for (std::size_t i = 0; i < kTableOffset; ++i) file[i] = input[i % input.size()];
    }
    for (std::size_t i = 0; i < tableBytes; ++i) file[kTableOffset + i] = input[doz::archive::kHeaderSize + i];
    doz::archive::StoreLe32(file.data(), doz::archive::kArchiveMagic);
    doz::archive::StoreLe32(file.data() + 8, std::uint32_t(kTableOffset));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> input(reinterpret_cast<const std::byte*>(data), size);
    const std::string raw = doz::fuzz::WriteFuzzFile("raw.arc", input);
    OpenAndRead(raw);
    OpenThroughFactory(raw);
    OpenAndRead(doz::fuzz::WriteFuzzFile("table.arc", WithTableAtFirstView(input)));
    return 0;
}
