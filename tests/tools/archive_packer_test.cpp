#include "archive_writer/archive_packer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "archive_writer/archive_image.h"
#include "archive/packed_archive.h"
#include "frame/error.h"
#include "platform/owned.h"
#include "platform/services.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

using archive::ElementCopy;
using archive::LayOutArchive;
using archive::PackError;
using archive::PackInput;
using archive::PackLayout;
using archive::PackOptions;

// Three elements of uneven sizes, with the bytes the loader hands out.
struct Elements {
    std::vector<PackInput> inputs;
    std::vector<std::vector<std::byte>> bytes;

    void Add(char type, std::string name, std::vector<std::byte> data) {
        inputs.push_back(PackInput{std::uint8_t(type), std::move(name), std::uint32_t(data.size())});
        bytes.push_back(std::move(data));
    }
    archive::ElementLoader Loader() const {
        return [this](std::size_t index) { return bytes[index]; };
    }
};

Elements ThreeElements() {
    Elements elements;
    elements.Add('s', "OPENING", Bytes("#bg TITLE\r\n"));
    elements.Add('b', "TITLE", Pattern(70001, 3));
    elements.Add('x', "CH1\\RESET", Pattern(5, 9));
    return elements;
}

std::vector<std::byte> Write(const Elements& elements, const PackLayout& layout) {
    std::ostringstream out(std::ios::binary);
    archive::WriteArchive(out, elements.inputs, layout, elements.Loader());
    const std::string text = out.str();
    std::vector<std::byte> bytes(text.size());
    std::transform(text.begin(), text.end(), bytes.begin(), [](char c) { return std::byte(c); });
    return bytes;
}

std::uint64_t StoredEnd(const ElementCopy& copy) {
    return std::uint64_t(copy.offset) + (std::uint64_t(copy.size) + 3) / 4 * 4;
}

TEST(ArchivePackerLayout, SpreadsCopiesInRoundsAndPutsTheTableOnABoundaryAfterThem) {
    const Elements elements = ThreeElements();
    const PackLayout layout = LayOutArchive(elements.inputs, PackOptions{3, false, 1});

    ASSERT_EQ(layout.entries.size(), 9u);
    EXPECT_EQ(layout.tableOffset % 65536, 0u);
    EXPECT_EQ(layout.fileSize, layout.tableOffset + 9u * 32);
    std::vector<ElementCopy> byOffset;
    for (std::size_t e = 0; e < layout.entries.size(); ++e) {
        const auto& entry = layout.entries[e];
        // Table order: element by element, three copies each, offsets ascending.
        EXPECT_EQ(entry.input, e / 3);
        if (e % 3 != 0) {
            EXPECT_GT(entry.copy.offset, layout.entries[e - 1].copy.offset);
        }
        EXPECT_EQ(entry.copy.offset % 4, 0u);
        EXPECT_GE(entry.copy.offset, 12u);
        EXPECT_LE(StoredEnd(entry.copy), layout.tableOffset);
        EXPECT_EQ(entry.copy.size, elements.inputs[entry.input].size);
        EXPECT_FALSE(entry.copy.Scrambled());
        byOffset.push_back(entry.copy);
    }
    // Copy r of every element comes before copy r + 1 of any, and none overlap.
    for (std::size_t round = 0; round + 1 < 3; ++round) {
        for (std::size_t a = 0; a < 3; ++a) {
            for (std::size_t b = 0; b < 3; ++b) {
                EXPECT_LT(layout.entries[a * 3 + round].copy.offset,
                          layout.entries[b * 3 + round + 1].copy.offset);
            }
        }
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [](const ElementCopy& x, const ElementCopy& y) { return x.offset < y.offset; });
    for (std::size_t i = 1; i < byOffset.size(); ++i) {
        EXPECT_LE(StoredEnd(byOffset[i - 1]), byOffset[i].offset);
    }
}

TEST(ArchivePackerLayout, ScrambledSeedsFollowTheSeedAndAreNeverBothZero) {
    const Elements elements = ThreeElements();
    const PackLayout first = LayOutArchive(elements.inputs, PackOptions{2, true, 42});
    const PackLayout again = LayOutArchive(elements.inputs, PackOptions{2, true, 42});
    const PackLayout other = LayOutArchive(elements.inputs, PackOptions{2, true, 43});

    std::set<std::pair<std::uint32_t, std::uint32_t>> distinct;
    for (std::size_t e = 0; e < first.entries.size(); ++e) {
        const ElementCopy& copy = first.entries[e].copy;
        EXPECT_TRUE(copy.Scrambled());
        EXPECT_EQ(copy.seedA, again.entries[e].copy.seedA);
        EXPECT_EQ(copy.seedB, again.entries[e].copy.seedB);
        EXPECT_NE(std::pair(copy.seedA, copy.seedB),
                  std::pair(other.entries[e].copy.seedA, other.entries[e].copy.seedB));
        distinct.emplace(copy.seedA, copy.seedB);
    }
    EXPECT_EQ(distinct.size(), first.entries.size()) << "each copy has seeds of its own";

    for (std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, ~std::uint64_t{0}}) {
        for (std::size_t entry = 0; entry < 4096; ++entry) {
            std::uint32_t a = 0, b = 0;
            archive::DeriveSeeds(seed, entry, a, b);
            ASSERT_FALSE(a == 0 && b == 0) << "seed " << seed << " entry " << entry;
        }
    }
}

TEST(ArchivePackerLayout, RefusesWhatAnArchiveCannotHold) {
    struct Case {
        const char* what;
        std::vector<PackInput> inputs;
        unsigned copies;
    };
    const PackInput good{'s', "A", 4};
    const std::vector<Case> cases = {
        {"no elements", {}, 1},
        {"type 0", {PackInput{0, "A", 4}}, 1},
        {"empty name", {PackInput{'s', "", 4}}, 1},
        {"16-byte name", {PackInput{'s', "ABCDEFGHIJKLMNOP", 4}}, 1},
        {"NUL in the name", {PackInput{'s', std::string("A\0B", 3), 4}}, 1},
        {"the same key twice", {good, PackInput{'s', "A", 8}}, 1},
        {"no copies", {good}, 0},
        {"too many copies", {good}, archive::kMaxCopies + 1},
        {"past 2 GiB", {PackInput{'s', "A", 0x7FFFFFF0u}, PackInput{'s', "B", 0x7FFFFFF0u}}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(LayOutArchive(c.inputs, PackOptions{c.copies, false, 1}), PackError) << c.what;
    }
    // The limits themselves are fine.
    EXPECT_NO_THROW(LayOutArchive(std::vector<PackInput>{PackInput{'s', "ABCDEFGHIJKLMNO", 0}},
                                  PackOptions{archive::kMaxCopies, true, 1}));
}

TEST(ArchivePackerWriter, WritesWhatTheImageBuilderWouldForTheSameLayout) {
    const Elements elements = ThreeElements();
    for (bool scramble : {false, true}) {
        const PackLayout layout = LayOutArchive(elements.inputs, PackOptions{2, scramble, 5});
        archive::ArchiveLayout image;
        image.tableOffset = layout.tableOffset;
        for (const auto& entry : layout.entries) {
            const PackInput& input = elements.inputs[entry.input];
            image.copies.push_back(archive::PlacedCopy{input.type, input.name, entry.copy.offset,
                                                       elements.bytes[entry.input],
                                                       entry.copy.seedA, entry.copy.seedB});
        }
        const std::vector<std::byte> written = Write(elements, layout);
        EXPECT_EQ(written.size(), layout.fileSize);
        EXPECT_TRUE(written == archive::BuildArchiveImage(image)) << "scramble " << scramble;
    }
}

TEST(ArchivePackerWriter, TheLibraryReadsEveryCopyBack) {
    const Elements elements = ThreeElements();
    TempDir dir;
    const platform::Services platform = platform::DefaultServices();
    for (bool scramble : {false, true}) {
        const PackLayout layout = LayOutArchive(elements.inputs, PackOptions{3, scramble, 77});
        const std::string path = dir.Write(scramble ? "s.arc" : "p.arc", Write(elements, layout));
        archive::PackedArchive reader(
            platform.files, platform.system,
            platform::OwnedHandle(platform.files, platform.files.OpenForReading(path)), 0);
        ASSERT_EQ(reader.Index().KeyCount(), elements.inputs.size());
        for (const auto& entry : layout.entries) {
            const PackInput& input = elements.inputs[entry.input];
            const std::byte* block = reader.ReadCopy(entry.copy, input.name.c_str());
            const std::vector<std::byte> read(block, block + reader.GetSize(block));
            reader.FreeElement(block);
            EXPECT_TRUE(read == elements.bytes[entry.input]) << input.name << " at " << entry.copy.offset;
        }
    }
}

TEST(ArchivePackerWriter, RefusesAnElementWhoseSizeChanged) {
    const Elements elements = ThreeElements();
    const PackLayout layout = LayOutArchive(elements.inputs, PackOptions{1, false, 1});
    std::ostringstream out(std::ios::binary);
    const auto shrunk = [&](std::size_t index) {
        std::vector<std::byte> bytes = elements.bytes[index];
        if (index == 1) bytes.pop_back();
        return bytes;
    };
    EXPECT_THROW(archive::WriteArchive(out, elements.inputs, layout, shrunk), PackError);
}

TEST(ArchivePackerWriter, ReportsProgressOncePerCopy) {
    const Elements elements = ThreeElements();
    const PackLayout layout = LayOutArchive(elements.inputs, PackOptions{2, false, 1});
    std::ostringstream out(std::ios::binary);
    std::vector<std::size_t> seen;
    archive::WriteArchive(out, elements.inputs, layout, elements.Loader(),
                          [&](std::size_t written, std::size_t total) {
                              EXPECT_EQ(total, 6u);
                              seen.push_back(written);
                          });
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace doz::test
