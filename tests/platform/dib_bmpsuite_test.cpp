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
#include "support/bmpsuite.h"
#include "support/png_image.h"

namespace doz::platform::posix {
namespace {

const std::filesystem::path kSuite = DOZ_BMPSUITE_DIR;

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
    EXPECT_EQ(test::ReadSuiteRefmap(kSuite).size(), 27u) << "in " << kSuite;
}

using test::SuiteImage;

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
    test::ExpectSamePixels(decoded->pixels, reference->pixels, reference->width);
}

INSTANTIATE_TEST_SUITE_P(Good, DibBmpSuiteImage, testing::ValuesIn(test::ReadSuiteRefmap(kSuite)), test::SuiteTestName);

}  // namespace
}  // namespace doz::platform::posix
