// Every image of the BMP Suite's "good" set decodes to exactly the pixels of
// its reference PNG. The images live beside the repository, in the shared
// test data (DOZ_BMPSUITE_DIR), and are never copied into it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/posix/display/dib_decoder.h"
#include "support/png_image.h"

namespace doz::platform::posix {
namespace {

const std::filesystem::path kSuite = DOZ_BMPSUITE_DIR;

struct SuiteImage {
    std::string bmp;
    std::string png;
};
void PrintTo(const SuiteImage& image, std::ostream* out) { *out << image.bmp << " against " << image.png; }

// refmap.tsv: one BMP file name, a tab and its PNG file name a line.
std::vector<SuiteImage> ReadRefmap() {
    // The map pairs pal8nonsquare.bmp with the picture stretched to a square
    // aspect; a DIB decoder ignores the aspect, and the suite's notes name
    // the unstretched "-e" picture as what it gives.
    const std::map<std::string, std::string> unstretched = {{"pal8nonsquare.bmp", "pal8nonsquare-e.png"}};
    std::vector<SuiteImage> images;
    std::ifstream in(kSuite / "refmap.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        SuiteImage image{line.substr(0, tab), line.substr(tab + 1)};
        if (const auto it = unstretched.find(image.bmp); it != unstretched.end()) image.png = it->second;
        images.push_back(image);
    }
    return images;
}

std::vector<std::byte> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::byte> bytes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = std::byte(chars[i]);
    return bytes;
}

std::uint32_t ReadLe32(const std::byte* p) {
    return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
           std::to_integer<std::uint32_t>(p[2]) << 16 | std::to_integer<std::uint32_t>(p[3]) << 24;
}

// A BMP file as the display gets it: the info from behind the 14-byte file
// header up to the bits, and the bits up to the end of the file; each in a
// buffer of its own, so that a read past either shows.
struct FileDib {
    std::vector<std::byte> info;
    std::vector<std::byte> bits;
};
FileDib SplitBmp(const std::vector<std::byte>& file) {
    constexpr std::size_t kFileHeaderSize = 14;
    if (file.size() < kFileHeaderSize) return {};
    const std::size_t bitsOffset = ReadLe32(file.data() + 10);
    if (bitsOffset < kFileHeaderSize || bitsOffset > file.size()) return {};
    return {{file.begin() + kFileHeaderSize, file.begin() + std::ptrdiff_t(bitsOffset)},
            {file.begin() + std::ptrdiff_t(bitsOffset), file.end()}};
}

TEST(DibBmpSuite, ListsEveryImage) {
    // A missing or moved folder must fail here, not pass with no images.
    EXPECT_EQ(ReadRefmap().size(), 27u) << "in " << kSuite;
}

class DibBmpSuiteImage : public testing::TestWithParam<SuiteImage> {};

TEST_P(DibBmpSuiteImage, DecodesToItsReferencePixels) {
    const SuiteImage& suite = GetParam();
    const FileDib dib = SplitBmp(ReadFile(kSuite / "g" / suite.bmp));
    const auto decoded = DecodeDib(dib.info, dib.bits);
    ASSERT_TRUE(decoded.has_value());
    const auto reference = test::ReadPng(kSuite / "ref" / suite.png);
    ASSERT_TRUE(reference.has_value()) << suite.png;

    ASSERT_EQ(std::uint32_t(decoded->width), reference->width);
    ASSERT_EQ(std::uint32_t(decoded->height), reference->height);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < reference->pixels.size(); ++i) {
        if (decoded->pixels[i] == reference->pixels[i]) continue;
        if (wrong++ == 0) {
            ADD_FAILURE() << "first wrong pixel at x " << i % reference->width << ", y " << i / reference->width
                          << ": " << std::hex << decoded->pixels[i] << " instead of " << reference->pixels[i];
        }
    }
    EXPECT_EQ(wrong, 0u);
}

std::string TestName(const testing::TestParamInfo<SuiteImage>& info) {
    std::string name = info.param.bmp.substr(0, info.param.bmp.rfind('.'));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Good, DibBmpSuiteImage, testing::ValuesIn(ReadRefmap()), TestName);

}  // namespace
}  // namespace doz::platform::posix
