#include "dib/bitmap_element.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/cp932.h"
#include "support/raised_text.h"

namespace doz::dib {
namespace {

void PutLe32(std::vector<std::byte>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = std::byte(value >> (8 * i));
}
void PutLe16(std::vector<std::byte>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = std::byte(value);
    bytes[at + 1] = std::byte(value >> 8);
}

// A 4x2 8-bit bitmap with a two-colour table, followed by a colour-use
// block of `entries` entries.
std::vector<std::byte> Element(std::int32_t entries = 2) {
    const std::size_t header = 14 + 40 + 2 * 4;  // file header, info header, two colours
    const std::size_t pixels = 4 * 2;
    std::vector<std::byte> bytes(header + pixels + 8 + std::size_t(entries > 0 ? entries : 0) * 8);
    std::memcpy(bytes.data(), "BM", 2);
    PutLe32(bytes, 2, std::uint32_t(header + pixels));  // where the colour-use block starts
    PutLe32(bytes, 10, std::uint32_t(header));
    PutLe32(bytes, 14, 40);
    PutLe32(bytes, 18, 4);
    PutLe32(bytes, 22, 2);
    PutLe16(bytes, 26, 1);
    PutLe16(bytes, 28, 8);
    PutLe32(bytes, 14 + 32, 2);  // colours used
    std::memcpy(bytes.data() + header + pixels, "WPAL", 4);
    PutLe32(bytes, header + pixels + 4, std::uint32_t(entries));
    return bytes;
}

std::string Raised(const std::vector<std::byte>& bytes, std::uint32_t size) {
    return test::ErrorText([&] { MeasureBitmapElement("PIC", bytes.data(), size); });
}
std::string Raised(const std::vector<std::byte>& bytes) {
    return Raised(bytes, std::uint32_t(bytes.size()));
}

TEST(BitmapElement, MeasuresAGoodElement) {
    const auto bytes = Element(2);
    const BitmapElementLayout layout = MeasureBitmapElement("PIC", bytes.data(), std::uint32_t(bytes.size()));
    EXPECT_EQ(layout.bitsOffset, 62u);
    EXPECT_EQ(layout.width, 4);
    EXPECT_EQ(layout.height, 2);
    EXPECT_EQ(layout.colourTableOffset, 62u + 8 + 8);
    EXPECT_EQ(layout.colourCount, 2);
}

struct BadCase {
    const char* what;
    std::function<void(std::vector<std::byte>&, std::uint32_t&)> spoil;
    std::string message;
};

TEST(BitmapElement, RefusesBrokenElementsWithoutReadingPastThem) {
    const std::string notBmp = CP932("PIC: BMPではありません");
    const std::string noBlock = CP932("PIC: WP情報がありません");
    const std::string badBlock = CP932("PIC: WP情報が不正です");
    const std::string badHeader = CP932("PIC: BMPヘッダが不正です");
    const std::string badBits = CP932("PIC: ビットマップデータが不正です");
    const std::vector<BadCase> cases = {
        {"one byte", [](auto&, auto& size) { size = 1; }, notBmp},
        {"not BM", [](auto& b, auto&) { b[1] = std::byte('X'); }, notBmp},
        {"block offset past the end", [](auto& b, auto&) { PutLe32(b, 2, 1000); }, noBlock},
        {"block offset near 4 GiB", [](auto& b, auto&) { PutLe32(b, 2, 0xFFFFFFF8u); }, noBlock},
        {"element ends inside the first entry",
         [](auto&, auto& size) { size = 70 + 15; }, noBlock},
        {"tag not WPAL", [](auto& b, auto&) { b[70] = std::byte('X'); }, noBlock},
        {"entries past the end", [](auto& b, auto&) { PutLe32(b, 74, 3); }, badBlock},
        {"entry count near 2^31", [](auto& b, auto&) { PutLe32(b, 74, 0x7FFFFFFF); }, badBlock},
        {"header size past the end", [](auto& b, auto&) { PutLe32(b, 14, 200); }, badHeader},
        {"header size of no known kind", [](auto& b, auto&) { PutLe32(b, 14, 20); }, badHeader},
        {"bit count 7", [](auto& b, auto&) { PutLe16(b, 28, 7); }, badHeader},
        {"width 0", [](auto& b, auto&) { PutLe32(b, 18, 0); }, badHeader},
        {"RLE8 on 4 bits", [](auto& b, auto&) { PutLe16(b, 28, 4); PutLe32(b, 30, 1); }, badHeader},
        // No colours-used count: a full table of 256 colours, longer than the element.
        {"colour table past the end", [](auto& b, auto&) { PutLe32(b, 46, 0); }, badHeader},
        {"bits offset past the end", [](auto& b, auto&) { PutLe32(b, 10, 5000); }, badBits},
        {"more rows than bytes", [](auto& b, auto&) { PutLe32(b, 22, 10); }, badBits},
        {"huge width", [](auto& b, auto&) { PutLe32(b, 18, 0x7FFFFFFF); }, badBits},
        {"huge width and height", [](auto& b, auto&) { PutLe32(b, 18, 0x7FFFFFFF); PutLe32(b, 22, 0x7FFFFFFF); }, badBits},
    };
    for (const BadCase& c : cases) {
        auto bytes = Element(2);
        auto size = std::uint32_t(bytes.size());
        c.spoil(bytes, size);
        EXPECT_EQ(Raised(bytes, size), c.message) << c.what;
    }
}

TEST(BitmapElement, AcceptsTheFormsAWindows95EraFileCanHave) {
    // A negative count means no entries (the block still reaches past its
    // first entry); a top-down bitmap has a negative height.
    auto noEntries = Element(1);
    PutLe32(noEntries, 74, std::uint32_t(-1));
    EXPECT_EQ(Raised(noEntries), "");
    auto topDown = Element(2);
    PutLe32(topDown, 22, std::uint32_t(-2));
    EXPECT_EQ(Raised(topDown), "");
    EXPECT_EQ(MeasureBitmapElement("PIC", topDown.data(), std::uint32_t(topDown.size())).height, -2);
}

}  // namespace
}  // namespace doz::dib
