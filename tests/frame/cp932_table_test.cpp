// Checks every character of the compile-time CP932 table against iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "frame/cp932.h"

namespace doz::frame {
namespace {

std::string Utf8Of(char32_t c) {
    std::string s;
    if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
    }
    s += char(0x80 | (c & 0x3F));
    return s;
}

TEST(Cp932Table, AgreesWithIconv) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    ASSERT_NE(cd, iconv_t(-1));
    char32_t previous = 0;
    for (const Cp932Mapping& m : kCp932Table) {
        EXPECT_GT(m.codePoint, previous) << "table not sorted";
        previous = m.codePoint;
        std::string in = Utf8Of(m.codePoint);
        char out[8];
        char* inPtr = in.data();
        char* outPtr = out;
        std::size_t inLeft = in.size(), outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), std::size_t(-1));
        ASSERT_EQ(sizeof out - outLeft, 2u);
        EXPECT_EQ((std::uint8_t(out[0]) << 8) | std::uint8_t(out[1]), m.cp932) << Utf8Of(m.codePoint);
    }
    iconv_close(cd);
}

}  // namespace
}  // namespace doz::frame
