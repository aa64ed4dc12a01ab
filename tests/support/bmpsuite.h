// The BMP Suite's "good" images beside the repository (DOZ_BMPSUITE_DIR)
// and their reference pictures, and bitmap elements made from them.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace doz::test {

struct SuiteImage {
    std::string bmp;
    std::string png;
};
inline void PrintTo(const SuiteImage& image, std::ostream* out) { *out << image.bmp << " against " << image.png; }

// refmap.tsv: one BMP file name, a tab and its PNG file name a line. The map
// pairs pal8nonsquare.bmp with the picture stretched to a square aspect; a
// DIB shows unstretched, as the "-e" picture.
inline std::vector<SuiteImage> ReadSuiteRefmap(const std::filesystem::path& suite) {
    const std::map<std::string, std::string> unstretched = {{"pal8nonsquare.bmp", "pal8nonsquare-e.png"}};
    std::vector<SuiteImage> images;
    std::ifstream in(suite / "refmap.tsv");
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

// The test name of an image: its file name without extension, in letters,
// digits and underscores.
inline std::string SuiteTestName(const testing::TestParamInfo<SuiteImage>& info) {
    std::string name = info.param.bmp.substr(0, info.param.bmp.rfind('.'));
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// Expects `actual` to equal `expected` pixel for pixel (rows of `width`);
// reports the first pixel that differs and how many do.
inline void ExpectSamePixels(const std::vector<std::uint32_t>& actual,
                             const std::vector<std::uint32_t>& expected, std::uint32_t width) {
    ASSERT_EQ(actual.size(), expected.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] == expected[i]) continue;
        if (wrong++ == 0) {
            ADD_FAILURE() << "first wrong pixel at x " << i % width << ", y " << i / width << ": " << std::hex
                          << actual[i] << " instead of " << expected[i];
        }
    }
    EXPECT_EQ(wrong, 0u);
}

inline std::vector<std::byte> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::byte> bytes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = std::byte(chars[i]);
    return bytes;
}

// A bitmap element: the BMP file, its size field pointing past it, then a
// colour-use block listing `colours` (0x00RRGGBB) with weight 1 each.
inline std::vector<std::byte> BitmapElementOf(std::vector<std::byte> file, const std::vector<std::uint32_t>& colours) {
    const auto put = [](std::vector<std::byte>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::byte(v >> (8 * i));
    };
    const std::size_t block = file.size();
    if (block >= 6) put(file, 2, std::uint32_t(block));
    file.resize(block + 8 + 8 * colours.size());
    file[block] = std::byte('W');
    file[block + 1] = std::byte('P');
    file[block + 2] = std::byte('A');
    file[block + 3] = std::byte('L');
    put(file, block + 4, std::uint32_t(colours.size()));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t c = colours[i];
        // Red in the first byte, green in the second, blue in the third.
        put(file, block + 8 + 8 * i, (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16);
        put(file, block + 12 + 8 * i, 1);
    }
    return file;
}

}  // namespace doz::test
