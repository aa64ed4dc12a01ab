// vuv2 show: bitmap elements painted as the library paints them, saved as PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive_writer/archive_image.h"
#include "bitmap_fixtures.h"
#include "run_tool.h"
#include "support/png_image.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite = DOZ_BMPSUITE_DIR;

class Vuv2ShowTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string Path(const std::string& relative) const { return dir.Native(relative); }

    // A packed archive with one element per (name, picture), made by the
    // bitmap command from a PNG of the picture.
    std::string Archive(const std::vector<std::pair<std::string, std::string>>& pictures) {
        archive::ArchiveLayout layout;
        std::uint32_t offset = 16;
        for (const auto& [name, png] : pictures) {
            const ToolRun made = RunVuv2({"bitmap", png, "-o", Path(name + ".bmp")});
            EXPECT_EQ(made.exitCode, 0) << made.err;
            std::vector<std::byte> bytes = ReadFileBytes(Path(name + ".bmp"));
            const auto size = std::uint32_t(bytes.size());
            layout.copies.push_back({std::uint8_t('b'), name, offset, std::move(bytes), 0, 0});
            offset += (size + 3) & ~3u;
        }
        layout.tableOffset = (offset + 0xFFFF) & ~0xFFFFu;
        return dir.Write("images.arc", archive::BuildArchiveImage(layout));
    }

    PngImage Shown(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"show"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        all.insert(all.end(), {"-o", Path("shown.png")});
        const ToolRun run = RunVuv2(all);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::optional<PngImage> image = ReadPng(Path("shown.png"));
        EXPECT_TRUE(image.has_value());
        return image.value_or(PngImage{});
    }
};

TEST_F(Vuv2ShowTest, PaintsAnImageAsItsPictureOnATrueColourDisplay) {
    const std::string reference = (kSuite / "ref" / "pal8.png").string();
    const std::string archive = Archive({{"PAL8", reference}});
    const std::optional<PngImage> read = ReadPng(reference);
    ASSERT_TRUE(read.has_value());
    const PngImage& expected = *read;
    const PngImage shown = Shown({archive, "PAL8"});
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    EXPECT_TRUE(shown.pixels == expected.pixels);
}

TEST_F(Vuv2ShowTest, PlacesImagesInOrderAndGrowsTheWindowToHoldThem) {
    ASSERT_TRUE(WritePng(Path("red.png"), Runs(2, {{0xFF0000, 4}})));
    ASSERT_TRUE(WritePng(Path("blue.png"), Runs(2, {{0x0000FF, 4}})));
    const std::string archive = Archive({{"RED", Path("red.png")}, {"BLUE", Path("blue.png")}});
    // Blue goes over red where they overlap; the window starts black.
    const PngImage shown = Shown({archive, "RED", "BLUE", "--at", "1,1", "--at", "2,2"});
    ASSERT_EQ(shown.width, 4u);
    ASSERT_EQ(shown.height, 4u);
    const std::vector<std::uint32_t> expected = {
        0x000000, 0x000000, 0x000000, 0x000000,  //
        0x000000, 0xFF0000, 0xFF0000, 0x000000,  //
        0x000000, 0xFF0000, 0x0000FF, 0x0000FF,  //
        0x000000, 0x000000, 0x0000FF, 0x0000FF,
    };
    EXPECT_EQ(shown.pixels, expected);
}

TEST_F(Vuv2ShowTest, AnEightBitDisplayShowsThePaletteColours) {
    ASSERT_TRUE(WritePng(Path("two.png"), Runs(2, {{0x102030, 2}, {0xA0B0C0, 2}})));
    const std::string archive = Archive({{"TWO", Path("two.png")}});
    // The shared palette holds exactly these colours, so the display can show them.
    const PngImage shown = Shown({archive, "TWO", "--display", "8bit"});
    EXPECT_EQ(shown.pixels, (std::vector<std::uint32_t>{0x102030, 0x102030, 0xA0B0C0, 0xA0B0C0}));
}

TEST_F(Vuv2ShowTest, RefusesBadArgumentsAndMissingImagesWithoutWriting) {
    ASSERT_TRUE(WritePng(Path("one.png"), Runs(1, {{0x123456, 1}})));
    const std::string archive = Archive({{"ONE", Path("one.png")}});
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{archive, "ONE", "--display", "16bit"}, "--display must be truecolour or 8bit, not \"16bit\""},
        {{archive, "ONE", "--at", "1;2"}, "--at takes X,Y in whole numbers, not \"1;2\""},
        {{archive, "ONE", "--at", "0,0", "--at", "1,1"}, "there are more --at positions (2) than images (1)"},
        {{archive, "ONE", "--at", "99999,99999"}, "at most 16777216 pixels"},
        {{archive, "ONE", "--at", "4096,4096"}, "at most 16777216 pixels"},
        {{archive, "NONE"}, "アーカイブにありません"},
        {{Path("one.png"), "ONE"}, "スタートアップファイルの形式が不正"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> all = {"show"};
        all.insert(all.end(), c.arguments.begin(), c.arguments.end());
        all.insert(all.end(), {"-o", Path("out.png")});
        const ToolRun run = RunVuv2(all);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(Path("out.png"))) << c.message;
    }
}

TEST_F(Vuv2ShowTest, NeverWritesOntoWhatItReads) {
    ASSERT_TRUE(WritePng(Path("one.png"), Runs(1, {{0x123456, 1}})));
    const std::string archive = Archive({{"ONE", Path("one.png")}});
    const std::vector<std::byte> archiveBytes = ReadFileBytes(archive);
    // A startup-file tree whose element file is ONE.bmp itself.
    const std::string startup = dir.WriteText("tree.ini", "[Path]\r\nScenario=" + Path("") +
                                                              "\r\nBitmap=" + Path("") + "\r\n");
    const std::vector<std::byte> elementBytes = ReadFileBytes(Path("ONE.bmp"));
    fs::create_symlink(archive, Path("link.png"));
    struct Case {
        std::string source;
        std::string output;
    };
    for (const Case& c : {Case{archive, archive}, Case{archive, Path("link.png")},
                          Case{startup, Path("ONE.bmp")}}) {
        const ToolRun run = RunVuv2({"show", c.source, "ONE", "-o", c.output});
        EXPECT_EQ(run.exitCode, 1) << c.output;
        EXPECT_NE(run.err.find("this is the same file as the input"), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadFileBytes(archive), archiveBytes);
    EXPECT_EQ(ReadFileBytes(Path("ONE.bmp")), elementBytes);
    EXPECT_TRUE(fs::is_symlink(Path("link.png")));
}

}  // namespace
}  // namespace doz::test
