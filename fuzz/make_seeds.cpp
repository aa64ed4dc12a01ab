// Writes the seed inputs of the fuzz targets: small archives and startup
// files made here, nothing taken from elsewhere.
//
//   doz_fuzz_seeds <archive corpus directory> <startup corpus directory>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_format.h"
#include "archive_writer/archive_image.h"

namespace {

using doz::archive::ArchiveLayout;
using doz::archive::ElementCopy;
using doz::archive::PlacedCopy;

bool WriteFile(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<std::byte> Bytes(std::string_view text) {
    std::vector<std::byte> bytes(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = std::byte(text[i]);
    return bytes;
}

// The archive fuzzer reads an input also as a header followed by table
// entries that it places at 65,536: these seeds are written in that form.
struct Entry {
    std::uint8_t type;
    const char* name;
    ElementCopy copy;
};
std::vector<std::byte> HeaderAndTable(const std::vector<Entry>& entries) {
    std::vector<std::byte> bytes(doz::archive::kHeaderSize + entries.size() * doz::archive::kEntrySize);
    doz::archive::ArchiveHeader header;
    header.entryCount = std::uint32_t(entries.size());
    header.tableOffset = doz::archive::kViewAlignment;
    doz::archive::SerializeHeader(header, bytes.data());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        doz::archive::SerializeEntry(entries[i].type, entries[i].name, entries[i].copy,
                                     bytes.data() + doz::archive::kHeaderSize + i * doz::archive::kEntrySize);
    }
    return bytes;
}

// A whole archive with its table at offset 0 (over the header), small
// enough to be mutated as it is.
std::vector<std::byte> SmallWholeArchive(bool scrambled) {
    ArchiveLayout layout;
    layout.tableOffset = 0;
    PlacedCopy a{'s', "START", 128, Bytes("scenario text"), scrambled ? 0x1234u : 0u, scrambled ? 0x5678u : 0u};
    PlacedCopy b{'b', "PICTURE", 160, Bytes("BM and some bits"), 0, 0};
    PlacedCopy c{'s', "START", 200, Bytes("scenario text"), 0, scrambled ? 7u : 0u};
    layout.copies = {a, b, c};
    return doz::archive::BuildArchiveImage(layout);
}

std::vector<std::vector<std::byte>> ArchiveSeeds() {
    return {
        HeaderAndTable({{'s', "START", {12, 40, 0, 0}}}),
        HeaderAndTable({{'b', "TITLE", {100, 33, 0x11111111, 0x22222222}},
                        {'b', "TITLE", {5000, 33, 0, 0}},
                        {'w', "SOUND", {7, 5, 0, 1}}}),
        HeaderAndTable({{'m', "FIFTEEN_BYTES__", {13, 64, 1, 0}}, {0, "TYPELESS", {1000, 3, 0, 0}}}),
        HeaderAndTable({{'x', "PAST_END", {65000, 60000, 0, 0}}, {'x', "PAST_END", {200, 0x7FFFFFF0, 3, 4}}}),
        HeaderAndTable({{'s', "EMPTY", {64, 0, 0, 0}}, {'s', "EMPTY", {65535, 0, 9, 9}}}),
        SmallWholeArchive(false),
        SmallWholeArchive(true),
        Bytes("vuv2"),
    };
}

std::vector<std::vector<std::byte>> StartupSeeds() {
    return {
        Bytes("[Path]\r\nScenario=SCO\r\nBitmap=BMP\r\nWave=WAV\r\nMidi=MID\r\nSysEx=SYX\r\n"
              "[Extention]\r\nScenario=sco\r\nBitmap=bmp\r\nWave=wav\r\nMidi=mds\r\nSysEx=syx\r\n"),
        Bytes("[Path]\nScenario=SCO\n"),
        Bytes("[Path]\nScenario=!\n"),
        Bytes("[Path]\nScenario=\n[Extention]\nBitmap=\n"),
        Bytes("; comment\n  [ path ]  trailing\n  scenario = \"C:\\GAME\\SCO\\\" \nwave='w'\n[Extensions]\nWave=x\n"),
        Bytes("[Path]\nScenario=" + std::string(300, 'A') + "\n[Path]\nScenario=second\n"),
        Bytes("[\x83\x5c]\nScenario=\x83\x5c\\\n[Path\nScenario=nothing\n"),
        Bytes(std::string_view("[Path]\nScenario=a\0b\n", 20)),
    };
}

bool WriteAll(const std::filesystem::path& directory, const char* prefix,
              const std::vector<std::vector<std::byte>>& seeds) {
    std::filesystem::create_directories(directory);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        if (!WriteFile(directory / (prefix + std::to_string(i)), seeds[i])) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <archive corpus directory> <startup corpus directory>\n", argv[0]);
        return 2;
    }
    if (!WriteAll(argv[1], "seed-archive-", ArchiveSeeds()) || !WriteAll(argv[2], "seed-startup-", StartupSeeds())) {
        std::fprintf(stderr, "%s: cannot write the seeds\n", argv[0]);
        return 1;
    }
    return 0;
}
