// Writes the seed inputs of the fuzz targets: small archives, startup files
// and device-independent bitmaps made here, nothing taken from elsewhere.
//
//   doz_fuzz_seeds <archive corpus directory> <startup corpus directory> <dib corpus directory>
//                  <bitmap element corpus directory>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_format.h"
#include "archive_writer/archive_image.h"
#include "platform/dib_measure.h"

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

// A DIB as the DIB fuzzer takes it: header, masks, colour table, bits.
class DibSeed {
public:
    // An info header of `size` bytes (40, 108 or 124).
    DibSeed(std::uint32_t size, std::int32_t width, std::int32_t height, std::uint16_t bitCount,
            std::uint32_t compression, std::uint32_t imageSize, std::uint32_t coloursUsed) {
        Le32(size);
        Le32(std::uint32_t(width));
        Le32(std::uint32_t(height));
        Le16(1);
        Le16(bitCount);
        Le32(compression);
        Le32(imageSize);
        Le32(2835);
        Le32(2835);
        Le32(coloursUsed);
        Le32(0);
        bytes_.resize(size);
    }
    // A core header: 12 bytes, a full table of 3-byte colours to follow.
    DibSeed(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount) {
        Le32(12);
        Le16(width);
        Le16(height);
        Le16(1);
        Le16(bitCount);
    }

    DibSeed& Le16(std::uint32_t value) {
        bytes_.push_back(std::byte(value));
        bytes_.push_back(std::byte(value >> 8));
        return *this;
    }
    DibSeed& Le32(std::uint32_t value) { return Le16(value).Le16(value >> 16); }
    DibSeed& At(std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[offset + std::size_t(i)] = std::byte(value >> (8 * i));
        return *this;
    }
    // `count` colours of `entrySize` bytes, a different one each.
    DibSeed& Colours(std::uint32_t count, std::uint32_t entrySize = 4) {
        for (std::uint32_t i = 0; i < count; ++i) {
            for (std::uint32_t b = 0; b < entrySize; ++b) bytes_.push_back(std::byte(i * 37 + b * 91));
        }
        return *this;
    }
    DibSeed& Raw(std::initializer_list<int> values) {
        for (int value : values) bytes_.push_back(std::byte(value));
        return *this;
    }

    std::vector<std::byte> Bytes() const { return bytes_; }

    // "BM", the file size (where the colour-use block starts), the offset of the bits.
    static std::vector<std::byte> FileHeader(std::uint32_t fileSize, std::uint32_t bitsOffset) {
        DibSeed seed;
        return seed.Raw({'B', 'M'}).Le32(fileSize).Le32(0).Le32(bitsOffset).Bytes();
    }
    // "WPAL", the count, then each colour (red, green, blue, 0) with weight 1.
    static std::vector<std::byte> ColourUse(std::initializer_list<std::uint32_t> colours) {
        DibSeed seed;
        seed.Raw({'W', 'P', 'A', 'L'}).Le32(std::uint32_t(colours.size()));
        for (std::uint32_t c : colours) seed.Raw({int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF), 0}).Le32(1);
        return seed.Bytes();
    }

private:
    DibSeed() = default;
    std::vector<std::byte> bytes_;
};

std::vector<std::vector<std::byte>> DibSeeds() {
    return {
        // 1 bit, 9 x 2, rows padded to 4 bytes.
        DibSeed(40, 9, 2, 1, 0, 0, 0).Colours(2).Raw({0x80, 0x80, 0, 0, 0x40, 0, 0, 0}).Bytes(),
        // 4 bits, top-down, a short table.
        DibSeed(40, 3, -2, 4, 0, 0, 4).Colours(4).Raw({0x01, 0x20, 0, 0, 0x32, 0x10, 0, 0}).Bytes(),
        // 8 bits under a core header.
        DibSeed(2, 2, 8).Colours(256, 3).Raw({1, 0, 0, 0, 2, 255, 0, 0}).Bytes(),
        // RLE8: runs, absolute pixels with padding, a delta, end of line and bitmap.
        DibSeed(40, 6, 3, 8, 1, 18, 16).Colours(16)
            .Raw({3, 1, 0, 3, 5, 6, 7, 0, 0, 0, 0, 2, 2, 1, 2, 9, 0, 1}).Bytes(),
        // RLE4: alternating runs, odd absolute nibbles, end of line.
        DibSeed(40, 7, 2, 4, 2, 12, 16).Colours(16).Raw({5, 0x12, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1}).Bytes(),
        // 16 bits, 5-6-5 masks after a 40-byte header.
        DibSeed(40, 2, 2, 16, 3, 0, 0).Le32(0xF800).Le32(0x07E0).Le32(0x001F)
            .Raw({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF}).Bytes(),
        // 16 bits, BI_RGB (5-5-5), with a colour table the pixels don't use.
        DibSeed(40, 2, 1, 16, 0, 0, 2).Colours(2).Raw({0xFF, 0x7F, 0x63, 0x0C}).Bytes(),
        // 24 bits, rows padded.
        DibSeed(40, 1, 2, 24, 0, 0, 0).Raw({3, 2, 1, 0, 6, 5, 4, 0}).Bytes(),
        // 32 bits, 10-bit masks inside a V5 header.
        DibSeed(124, 2, 1, 32, 3, 0, 0).At(40, 0x3FF00000).At(44, 0x000FFC00).At(48, 0x000003FF)
            .Raw({0xFF, 0xFF, 0xFF, 0x3F, 0x00, 0x02, 0x08, 0x20}).Bytes(),
        // 8 bits under a V4 header, top-down.
        DibSeed(108, 2, -1, 8, 0, 0, 2).Colours(2).Raw({1, 0, 0, 0}).Bytes(),
    };
}

// Each DIB seed as a bitmap element: a file header before it, a colour-use
// block of three colours after it.
std::vector<std::vector<std::byte>> BitmapElementSeeds() {
    std::vector<std::vector<std::byte>> seeds;
    for (const std::vector<std::byte>& dib : DibSeeds()) {
        const auto measure = doz::platform::MeasureDib(dib.data(), dib.size());
        if (!measure) continue;
        const auto fileSize = std::uint32_t(14 + dib.size());
        std::vector<std::byte> element = DibSeed::FileHeader(fileSize, std::uint32_t(14 + measure->tableEnd));
        element.insert(element.end(), dib.begin(), dib.end());
        const std::vector<std::byte> block = DibSeed::ColourUse({0x000000, 0x8040C0, 0xFFFFFF});
        element.insert(element.end(), block.begin(), block.end());
        seeds.push_back(std::move(element));
    }
    return seeds;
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
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s <archive corpus directory> <startup corpus directory> <dib corpus directory> "
                     "<bitmap element corpus directory>\n",
                     argv[0]);
        return 2;
    }
    if (!WriteAll(argv[1], "seed-archive-", ArchiveSeeds()) || !WriteAll(argv[2], "seed-startup-", StartupSeeds()) ||
        !WriteAll(argv[3], "seed-dib-", DibSeeds()) ||
        !WriteAll(argv[4], "seed-bitmap-element-", BitmapElementSeeds())) {
        std::fprintf(stderr, "%s: cannot write the seeds\n", argv[0]);
        return 1;
    }
    return 0;
}
