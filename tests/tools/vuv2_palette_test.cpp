// vuv2 palette: the shared palette of bitmap elements, run as users run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive_writer/archive_image.h"
#include "bitmap_fixtures.h"
#include "run_tool.h"
#include "support/png_image.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

using Element = std::pair<std::string, std::vector<std::byte>>;  // name, bytes

class Vuv2PaletteTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string Path(const std::string& relative) const { return dir.Native(relative); }

    // An element made by the bitmap command from `picture`.
    std::vector<std::byte> MakeElement(const PngImage& picture) {
        EXPECT_TRUE(WritePng(Path("in.png"), picture));
        const ToolRun run = RunVuv2({"bitmap", Path("in.png"), "-o", Path("element.bmp")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return ReadFileBytes(Path("element.bmp"));
    }

    // A packed archive of bitmap elements; returns its path.
    std::string Archive(const std::vector<Element>& elements) {
        archive::ArchiveLayout layout;
        std::uint32_t offset = 16;
        for (const auto& [name, bytes] : elements) {
            layout.copies.push_back({std::uint8_t('b'), name, offset, bytes, 0, 0});
            offset += (std::uint32_t(bytes.size()) + 3) & ~3u;
        }
        // The table is mapped on its own: it starts on a 64 KiB boundary.
        layout.tableOffset = (offset + 0xFFFF) & ~0xFFFFu;
        return dir.Write("images.arc", archive::BuildArchiveImage(layout));
    }
};

// A 1x1 bitmap element by hand, with the colour-use entries given as
// (red, green, blue, fourth byte, weight).
struct Use {
    std::uint8_t red, green, blue, fourth;
    std::int32_t weight;
};
std::vector<std::byte> HandMadeElement(const std::vector<Use>& uses) {
    std::vector<std::byte> out;
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::byte(v >> (8 * i)));
    };
    auto le16 = [&](std::uint32_t v) {
        out.push_back(std::byte(v));
        out.push_back(std::byte(v >> 8));
    };
    out.push_back(std::byte{'B'});
    out.push_back(std::byte{'M'});
    le32(62);  // the colour-use block
    le32(0);
    le32(58);  // the bits
    le32(40);
    le32(1);
    le32(1);
    le16(1);
    le16(8);
    le32(0);
    le32(4);
    le32(0);
    le32(0);
    le32(1);
    le32(0);
    le32(0x00FFFFFF);  // the one table colour
    le32(0);           // the one pixel and its padding
    for (char c : std::string("WPAL")) out.push_back(std::byte(c));
    le32(std::uint32_t(uses.size()));
    for (const Use& use : uses) {
        out.insert(out.end(), {std::byte(use.red), std::byte(use.green), std::byte(use.blue),
                               std::byte(use.fourth)});
        le32(std::uint32_t(use.weight));
    }
    return out;
}

TEST_F(Vuv2PaletteTest, SharedColoursWeighTheirSumOnOneSlot) {
    const auto first = MakeElement(Runs(10, {{0xFF0000, 6}, {0x00FF00, 3}, {0x0000FF, 1}}));
    const auto second = MakeElement(Runs(5, {{0xFF0000, 2}, {0xFFFFFF, 8}}));
    const std::string archive = Archive({{"FIRST", first}, {"SECOND", second}});

    const ToolRun run = RunVuv2({"palette", archive, "FIRST", "SECOND"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "0 #FF0000 8\n1 #00FF00 3\n2 #0000FF 1\n3 #FFFFFF 8\n");

    // Opened the other way round, the second image's heavier white comes first.
    const ToolRun reversed = RunVuv2({"palette", archive, "SECOND", "FIRST"});
    EXPECT_EQ(reversed.exitCode, 0) << reversed.err;
    EXPECT_EQ(reversed.out, "0 #FFFFFF 8\n1 #FF0000 8\n2 #00FF00 3\n3 #0000FF 1\n");
}

TEST_F(Vuv2PaletteTest, KeepsTheHeaviest236ColoursOfManyImagesEachOnItsOwnSlot) {
    // 200 colours weighing 1 to 200, then 200 others weighing 201 to 400.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> light, heavy;
    std::map<std::string, std::int64_t> expected;  // colour, weight
    for (std::uint32_t i = 1; i <= 200; ++i) {
        light.push_back({i << 16 | 0x10, i});
        heavy.push_back({i << 8 | 0x20, 200 + i});
        char colour[8];
        std::snprintf(colour, sizeof colour, "#00%02X20", unsigned(i));
        expected[colour] = 200 + i;
        if (i > 164) {
            std::snprintf(colour, sizeof colour, "#%02X0010", unsigned(i));
            expected[colour] = i;
        }
    }
    const std::string archive =
        Archive({{"LIGHT", MakeElement(Runs(100, light))}, {"HEAVY", MakeElement(Runs(100, heavy))}});

    const ToolRun run = RunVuv2({"palette", archive, "LIGHT", "HEAVY"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::map<std::string, std::int64_t> shown;
    int slot = 0;
    std::string colour;
    std::int64_t weight = 0;
    int expectedSlot = 0;
    while (lines >> slot >> colour >> weight) {
        EXPECT_EQ(slot, expectedSlot++) << "one line a slot, in slot order";
        EXPECT_TRUE(shown.emplace(colour, weight).second) << colour << " on two slots";
    }
    EXPECT_EQ(expectedSlot, 236);
    EXPECT_EQ(shown, expected);
}

TEST_F(Vuv2PaletteTest, JsonNamesAndColourKeysAsTheLibraryCountsThem) {
    // タ, a quote and a lone lead byte: a name that is not valid CP932.
    const std::string name = "\x83\x5E\"\x83";
    const std::string archive = Archive({{name, HandMadeElement({{10, 20, 30, 0, 5},
                                                                 {10, 20, 30, 7, 3},
                                                                 {1, 2, 3, 0, 0},
                                                                 {4, 5, 6, 0, -2}})}});
    // A weight of 0 is skipped; the fourth byte tells two entries of one colour apart.
    const ToolRun text = RunVuv2({"palette", archive, name});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "0 #0A141E 5\n1 #0A141E 3 (fourth byte 7)\n2 #040506 -2\n");

    const ToolRun json = RunVuv2({"palette", "--json", archive, name});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out,
              "{\"images\":[{\"name\":\"\xE3\x82\xBF\\\"\xEF\xBF\xBD\",\"name_hex\":\"835e2283\","
              "\"entries\":4}],\"colour_count\":3,\"slots\":["
              "{\"slot\":0,\"colour\":\"#0A141E\",\"fourth_byte\":0,\"weight\":5},"
              "{\"slot\":1,\"colour\":\"#0A141E\",\"fourth_byte\":7,\"weight\":3},"
              "{\"slot\":2,\"colour\":\"#040506\",\"fourth_byte\":0,\"weight\":-2}]}\n");
}

TEST_F(Vuv2PaletteTest, AnElementThatIsNoBitmapElementFailsWithTheLibraryMessage) {
    const auto good = MakeElement(Runs(2, {{0x000000, 1}, {0xFFFFFF, 1}}));
    std::vector<std::byte> noWpal = good;
    noWpal[2] = std::byte{0};  // the size field no longer leads to the colour-use block
    std::vector<std::byte> shortTable = good;
    shortTable.resize(shortTable.size() - 1);  // the last entry is cut short
    struct Case {
        const char* label;
        std::vector<std::byte> bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"not a BMP", Bytes("hello, world"), "BAD: BMPではありません"},
        {"no colour-use block", noWpal, "BAD: WP情報がありません"},
        {"a short colour-use table", shortTable, "BAD: WP情報が不正です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string archive = Archive({{"GOOD", good}, {"BAD", c.bytes}});
        const ToolRun run = RunVuv2({"palette", archive, "GOOD", "BAD"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "") << "nothing is printed for a failed set";
        EXPECT_EQ(run.err, "vuv2: " + c.message + "\n");
    }
    const std::string archive = Archive({{"GOOD", good}});
    const ToolRun missing = RunVuv2({"palette", archive, "GOOD", "NOPE"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "vuv2: NOPE: type=98(b): アーカイブにありません\n");
}

TEST_F(Vuv2PaletteTest, FailsWhenStandardOutputFails) {
    const std::string archive = Archive({{"ONE", MakeElement(Runs(1, {{0x000000, 1}}))}});
    for (const char* format : {"", "--json"}) {
        std::vector<std::string> arguments{"palette", archive, "ONE"};
        if (*format != '\0') arguments.push_back(format);
        const ToolRun run = RunVuv2WithStdout(arguments, "/dev/full");
        EXPECT_EQ(run.exitCode, 1) << format;
        EXPECT_EQ(run.err, "vuv2: cannot write to standard output: No space left on device\n");
    }
}

}  // namespace
}  // namespace doz::test
