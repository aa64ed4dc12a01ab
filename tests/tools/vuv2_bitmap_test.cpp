// vuv2 bitmap: bitmap elements made from PNG and BMP files, run as users run it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bitmap_fixtures.h"
#include "run_tool.h"
#include "support/bmpsuite.h"
#include "support/png_image.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSuite = DOZ_BMPSUITE_DIR;

std::set<std::uint32_t> Colours(const PngImage& image) {
    return {image.pixels.begin(), image.pixels.end()};
}

// Mean difference a channel between two pictures of the same size.
double MeanChannelError(const PngImage& a, const PngImage& b) {
    double total = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            total += std::abs(int(a.pixels[i] >> shift & 0xFF) - int(b.pixels[i] >> shift & 0xFF));
        }
    }
    return total / (3.0 * double(a.pixels.size()));
}

// Checks what every element must be: it opens; its colour-use table lists
// the colour table's colours in order, each once, fourth byte 0, weighing
// the pixels that show it; and its picture is `expected` (exactly when that
// has at most 236 colours, else a close picture of at most 236 colours).
void ExpectElementOf(const fs::path& element, const PngImage& expected) {
    const OpenedElement opened = OpenElement(element);
    ASSERT_TRUE(opened.opened) << opened.problem;
    ASSERT_EQ(opened.picture.width, expected.width);
    ASSERT_EQ(opened.picture.height, expected.height);
    ASSERT_EQ(opened.uses.size(), opened.table.size());
    ASSERT_LE(opened.uses.size(), 236u);
    std::uint64_t total = 0;
    std::set<std::uint32_t> listed;
    for (std::size_t i = 0; i < opened.uses.size(); ++i) {
        const OpenedElement::Use& use = opened.uses[i];
        const std::uint32_t rgb = (use.key & 0xFF) << 16 | (use.key & 0xFF00) | (use.key >> 16 & 0xFF);
        EXPECT_EQ(use.key >> 24, 0u) << "entry " << i;
        EXPECT_EQ(rgb, opened.table[i]) << "entry " << i;
        EXPECT_TRUE(listed.insert(rgb).second) << "entry " << i << " repeats a colour";
        const auto shown = std::count(opened.picture.pixels.begin(), opened.picture.pixels.end(), rgb);
        EXPECT_EQ(use.weight, shown) << "entry " << i;
        EXPECT_GT(use.weight, 0) << "entry " << i;
        total += std::uint64_t(use.weight);
    }
    EXPECT_EQ(total, std::uint64_t(expected.width) * expected.height);
    if (Colours(expected).size() <= 236) {
        EXPECT_TRUE(opened.picture.pixels == expected.pixels) << "the colours must be kept exactly";
    } else {
        EXPECT_LT(MeanChannelError(opened.picture, expected), 6.0);
    }
}

class Vuv2BitmapTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string Path(const std::string& relative) const { return dir.Native(relative); }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            names.insert(entry.path().lexically_relative(dir.Path()).string());
        }
        return names;
    }
};

TEST_F(Vuv2BitmapTest, MakesAnElementOfEverySuiteBmpAndItsReferencePng) {
    const std::vector<SuiteImage> suite = ReadSuiteRefmap(kSuite);
    ASSERT_EQ(suite.size(), 27u) << "in " << kSuite;
    for (const SuiteImage& image : suite) {
        const auto reference = ReadPng(kSuite / "ref" / image.png);
        ASSERT_TRUE(reference.has_value()) << image.png;
        for (const fs::path& input : {kSuite / "g" / image.bmp, kSuite / "ref" / image.png}) {
            SCOPED_TRACE(input.string());
            const ToolRun run = RunVuv2({"bitmap", input.string(), "-o", Path("out.bmp")});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const bool quantized = Colours(*reference).size() > 236;
            EXPECT_EQ(run.out.find("(quantized from more than 236)") != std::string::npos, quantized)
                << run.out;
            ExpectElementOf(Path("out.bmp"), *reference);
        }
    }
}

TEST_F(Vuv2BitmapTest, KeepsUpTo236ColoursExactlyAndQuantizesMore) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> colours236;
    for (std::uint32_t i = 0; i < 236; ++i) colours236.push_back({i * 0x010203u, i == 0 ? 5u : 1u});
    std::vector<std::pair<std::uint32_t, std::uint32_t>> colours237 = colours236;
    colours237[0].second = 4;
    colours237.push_back({0xFFFFFF, 1});
    std::vector<std::pair<std::uint32_t, std::uint32_t>> gradient;
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) gradient.push_back({(x * 4) << 16 | (y * 4) << 8 | 0x40, 1});
    }
    struct Case {
        const char* label;
        PngImage picture;
        const char* summary;
    };
    const std::vector<Case> cases = {
        // Odd width: every row of the BMP part is padded.
        {"three colours", Runs(5, {{0xFF0000, 7}, {0x00FF00, 5}, {0x0000FF, 3}}),
         ": 5x3, 3 colours\n"},
        {"one colour", Runs(3, {{0x123456, 6}}), ": 3x2, 1 colours\n"},
        {"236 colours", Runs(12, colours236), ": 12x20, 236 colours\n"},
        {"237 colours", Runs(12, colours237), "(quantized from more than 236)\n"},
        {"4096 colours", Runs(64, gradient), ": 64x64, 236 colours (quantized from more than 236)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(WritePng(Path("in.png"), c.picture));
        const ToolRun run = RunVuv2({"bitmap", Path("in.png"), "-o", Path("out.bmp")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(c.summary), std::string::npos) << run.out;
        ExpectElementOf(Path("out.bmp"), c.picture);
    }
}

TEST_F(Vuv2BitmapTest, CompositesTranslucentPngPixelsOnBlack) {
    WriteRgbaPng(Path("alpha.png"), 2, 2, {0xFFFF0000, 0x00FFFFFF, 0x800000FF, 0xFF0A141E});
    const ToolRun run = RunVuv2({"bitmap", Path("alpha.png"), "-o", Path("out.bmp")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "vuv2: note: " + Path("alpha.png") +
                           ": 2 pixel(s) not fully opaque, composited on black\n");
    PngImage expected{2, 2, {0xFF0000, 0x000000, 0x000080, 0x0A141E}};
    ExpectElementOf(Path("out.bmp"), expected);
}

TEST_F(Vuv2BitmapTest, RefusesBadInputsAndOutputsAndLeavesTheOutputAlone) {
    const PngImage small = Runs(2, {{0xFF0000, 2}, {0x0000FF, 2}});
    ASSERT_TRUE(WritePng(Path("good.png"), small));
    const std::vector<std::byte> goodBytes = ReadFileBytes(Path("good.png"));
    dir.Write("truncated.png", std::span(goodBytes).first(40));
    dir.WriteText("text.png", "not a picture at all\n");
    dir.Write("offset.bmp", Bytes(std::string("BM") + std::string(60, '\0')));
    // Pixels at 54, but an info header of 7 bytes.
    dir.Write("broken.bmp", Bytes(std::string("BM") + std::string(8, '\0') +
                                  std::string("\x36\0\0\0\x07", 5) + std::string(60, '\0')));
    // A 40-byte info header stating 100000 x 100000 pixels, and nothing more.
    std::string huge = "BM" + std::string(8, '\0') + std::string("\x36\0\0\0", 4) +
                       std::string("\x28\0\0\0", 4) + std::string("\xA0\x86\x01\0", 4) +
                       std::string("\xA0\x86\x01\0", 4) + std::string("\x01\0\x18\0", 4) +
                       std::string(24, '\0');
    dir.Write("huge.bmp", Bytes(huge));
    WriteGreyPng(Path("huge.png"), 5000, 4000);
    fs::create_directory(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_symlink(Path("good.png"), Path("link.png"));

    struct Case {
        const char* label;
        std::string input;
        std::string output;
        std::string message;  // the whole of stderr after "vuv2: "
    };
    const std::string out = Path("out.bmp");
    const std::vector<Case> cases = {
        {"missing input", Path("missing.png"), out, Path("missing.png") + ": cannot open: No such file or directory"},
        {"folder input", Path("folder"), out, Path("folder") + ": is a directory, not a file"},
        {"fifo input", Path("fifo"), out, Path("fifo") + ": is a FIFO, not a regular file"},
        {"not an image", Path("text.png"), out, Path("text.png") + ": not a PNG or BMP file"},
        {"truncated png", Path("truncated.png"), out,
         Path("truncated.png") + ": not a readable PNG file (read beyond end of data)"},
        {"bmp pixels outside", Path("offset.bmp"), out,
         Path("offset.bmp") + ": not a readable BMP file (the pixel offset lies outside it)"},
        {"broken bmp", Path("broken.bmp"), out, Path("broken.bmp") + ": not a readable BMP file"},
        {"huge bmp", Path("huge.bmp"), out,
         Path("huge.bmp") + ": the picture has more than 16777216 pixels"},
        {"huge png", Path("huge.png"), out,
         Path("huge.png") + ": 5000x4000 pixels; a bitmap element takes 1 to 16777216 pixels"},
        {"output is the input", Path("good.png"), Path("good.png"),
         Path("good.png") + ": this is the same file as the input " + Path("good.png") +
             "; refusing to write onto it"},
        {"output links to the input", Path("good.png"), Path("link.png"),
         Path("link.png") + ": this is the same file as the input " + Path("good.png") +
             "; refusing to write onto it"},
        {"output is a folder", Path("good.png"), Path("folder"),
         Path("folder") + ": is a directory; give a file to write"},
        {"output in a missing folder", Path("good.png"), Path("nowhere/out.bmp"),
         Path("nowhere") + ": cannot open this folder: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dir.WriteText("out.bmp", "old contents");
        const std::set<std::string> before = Files();
        const ToolRun run = RunVuv2({"bitmap", c.input, "-o", c.output});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vuv2: " + c.message + "\n");
        EXPECT_EQ(Files(), before) << "no file is made or left behind";
        EXPECT_EQ(ReadFileBytes(out), Bytes("old contents"));
        EXPECT_TRUE(ReadFileBytes(Path("good.png")) == goodBytes) << "the input is untouched";
        EXPECT_TRUE(fs::is_symlink(Path("link.png")));
    }
}

TEST_F(Vuv2BitmapTest, ReplacesAnExistingOutputWholly) {
    dir.Write("out.bmp", Pattern(100000));
    ASSERT_TRUE(WritePng(Path("in.png"), Runs(4, {{0x000000, 4}, {0xFFFFFF, 4}})));
    ::umask(022);
    const ToolRun run = RunVuv2({"bitmap", Path("in.png"), "-o", Path("out.bmp")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectElementOf(Path("out.bmp"), Runs(4, {{0x000000, 4}, {0xFFFFFF, 4}}));
    EXPECT_EQ(fs::status(Path("out.bmp")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    EXPECT_EQ(Files(), (std::set<std::string>{"in.png", "out.bmp"}));
}

TEST_F(Vuv2BitmapTest, FailsWhenStandardOutputFails) {
    ASSERT_TRUE(WritePng(Path("in.png"), Runs(1, {{0x000000, 1}})));
    const ToolRun run = RunVuv2WithStdout({"bitmap", Path("in.png"), "-o", Path("out.bmp")}, "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vuv2: cannot write to standard output: No space left on device\n");
}

TEST_F(Vuv2BitmapTest, BadUsageExitsWithTwoAndHelpWithZero) {
    const std::vector<std::vector<std::string>> cases = {
        {"bitmap"},
        {"bitmap", "in.png"},
        {"bitmap", "in.png", "-o"},
        {"bitmap", "a.png", "b.png", "-o", "out.bmp"},
        {"palette"},
        {"palette", "a.arc"},
        {"palette", "a.arc", "NAME", "--bogus"},
    };
    for (const auto& arguments : cases) {
        const ToolRun run = RunVuv2(arguments, dir.Path());
        EXPECT_EQ(run.exitCode, 2) << arguments.size() << " " << run.err;
        EXPECT_FALSE(run.err.empty());
    }
    for (const char* command : {"bitmap", "palette"}) {
        const ToolRun help = RunVuv2({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_NE(help.out.find("Usage:"), std::string::npos) << command;
    }
}

}  // namespace
}  // namespace doz::test
