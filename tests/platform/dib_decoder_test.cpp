#include "platform/posix/display/dib_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dib_builder.h"

namespace doz::platform::posix {
namespace {

using test::AppendColours;
using test::AppendLe32;
using test::Bytes;
using test::DibHeader;
using test::HeaderBytes;

struct Dib {
    std::vector<std::byte> info;
    std::vector<std::byte> bits;
};

// Entry 0 is not black, so that what shows entry 0 and what shows black
// can be told apart.
constexpr std::uint32_t kEntry0 = 0x101010;

// ---------------------------------------------------------------- forms

struct FormCase {
    const char* what;
    std::function<Dib()> build;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint32_t> pixels;  // top row first
};

Dib OneBitBottomUpPadded() {
    DibHeader h;
    h.width = 9;
    h.height = 2;
    h.bitCount = 1;
    auto info = HeaderBytes(h);
    AppendColours(info, {0x112233, 0xFFEEDD});
    // Stored bottom row first; each row two bytes and two of padding (set, so
    // that a wrong stride shows).
    return {info, Bytes({0x80, 0x80, 0xFF, 0xFF, 0x40, 0x00, 0xFF, 0xFF})};
}

Dib FourBitTopDown() {
    DibHeader h;
    h.width = 3;
    h.height = -2;
    h.bitCount = 4;
    h.coloursUsed = 4;
    auto info = HeaderBytes(h);
    AppendColours(info, {0x000001, 0x000002, 0x000003, 0x000004});
    return {info, Bytes({0x01, 0x2F, 0, 0, 0x32, 0x1F, 0, 0})};
}

Dib EightBitCore() {
    DibHeader h;
    h.size = 12;
    h.width = 2;
    h.height = 2;
    auto info = HeaderBytes(h);
    for (std::uint32_t i = 0; i < 256; ++i) AppendColours(info, {i == 1 ? 0x123456u : i * 0x010101u}, true);
    return {info, Bytes({1, 0, 0xEE, 0xEE, 2, 255, 0xEE, 0xEE})};
}

Dib SixteenBitDefault555() {
    DibHeader h;
    h.width = 4;
    h.bitCount = 16;
    // White; red with the unused top bit set; green; 3 in every channel.
    return {HeaderBytes(h), Bytes({0xFF, 0x7F, 0x00, 0xFC, 0xE0, 0x03, 0x63, 0x0C})};
}

Dib SixteenBit565() {
    DibHeader h;
    h.width = 4;
    h.bitCount = 16;
    h.compression = 3;
    auto info = HeaderBytes(h);
    AppendLe32(info, 0xF800);
    AppendLe32(info, 0x07E0);
    AppendLe32(info, 0x001F);
    // Red, green, green 11 of 63, blue.
    return {info, Bytes({0x00, 0xF8, 0xE0, 0x07, 0x60, 0x01, 0x1F, 0x00})};
}

Dib TwentyFourBitPadded() {
    DibHeader h;
    h.height = 2;
    h.bitCount = 24;
    return {HeaderBytes(h), Bytes({0x03, 0x02, 0x01, 0xEE, 0xCC, 0xBB, 0xAA, 0xEE})};
}

Dib ThirtyTwoBitDefault() {
    DibHeader h;
    h.bitCount = 32;
    return {HeaderBytes(h), Bytes({0x33, 0x22, 0x11, 0xFF})};
}

Dib ThirtyTwoBitV4MasksRedLow() {
    DibHeader h;
    h.size = 108;
    h.bitCount = 32;
    h.compression = 3;
    h.redMask = 0x0000FF;
    h.greenMask = 0x00FF00;
    h.blueMask = 0xFF0000;
    return {HeaderBytes(h), Bytes({0x11, 0x22, 0x33, 0x44})};
}

Dib ThirtyTwoBitTenBitChannels() {
    DibHeader h;
    h.size = 124;
    h.bitCount = 32;
    h.compression = 3;
    h.redMask = 0x3FF00000;
    h.greenMask = 0x000FFC00;
    h.blueMask = 0x000003FF;
    const std::uint32_t pixel = 1023u << 20 | 512u << 10 | 0;
    std::vector<std::byte> bits;
    AppendLe32(bits, pixel);
    return {HeaderBytes(h), bits};
}

Dib EightBitV5() {
    DibHeader h;
    h.size = 124;
    h.coloursUsed = 2;
    auto info = HeaderBytes(h);
    AppendColours(info, {0x123456, 0x654321});
    return {info, Bytes({1, 0, 0, 0})};
}

Dib EightBitShortTable() {
    DibHeader h;
    h.width = 4;
    h.coloursUsed = 2;
    auto info = HeaderBytes(h);
    AppendColours(info, {0x123456, 0x654321});
    return {info, Bytes({0, 1, 2, 255})};
}

TEST(DibDecoder, DecodesEveryForm) {
    const std::vector<FormCase> cases = {
        {"1 bit, bottom-up, rows padded to 4 bytes", OneBitBottomUpPadded, 9, 2,
         {0x112233, 0xFFEEDD, 0x112233, 0x112233, 0x112233, 0x112233, 0x112233, 0x112233, 0x112233,  //
          0xFFEEDD, 0x112233, 0x112233, 0x112233, 0x112233, 0x112233, 0x112233, 0x112233, 0xFFEEDD}},
        {"4 bits, top-down, high nibble first", FourBitTopDown, 3, 2,
         {0x000001, 0x000002, 0x000003, 0x000004, 0x000003, 0x000002}},
        {"8 bits under a core header, 3-byte colours", EightBitCore, 2, 2,
         {0x020202, 0xFFFFFF, 0x123456, 0x000000}},
        {"16 bits, BI_RGB: 5-5-5, top bit unused", SixteenBitDefault555, 4, 1,
         {0xFFFFFF, 0xFF0000, 0x00FF00, 0x191919}},
        {"16 bits, 5-6-5 masks after a 40-byte header", SixteenBit565, 4, 1,
         {0xFF0000, 0x00FF00, 0x002D00, 0x0000FF}},
        {"24 bits, blue first, rows padded", TwentyFourBitPadded, 1, 2, {0xAABBCC, 0x010203}},
        {"32 bits, BI_RGB: the fourth byte is not shown", ThirtyTwoBitDefault, 1, 1, {0x112233}},
        {"32 bits, masks inside a V4 header, red in the low byte", ThirtyTwoBitV4MasksRedLow, 1, 1, {0x112233}},
        {"32 bits, 10-bit channels in a V5 header", ThirtyTwoBitTenBitChannels, 1, 1, {0xFF8000}},
        {"8 bits under a V5 header", EightBitV5, 1, 1, {0x654321}},
        {"short colour table: indices past it show black", EightBitShortTable, 4, 1,
         {0x123456, 0x654321, 0x000000, 0x000000}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Dib dib = c.build();
        const auto image = DecodeDib(dib.info, dib.bits);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->pixels, c.pixels);
    }
}

TEST(DibDecoder, GivesIndicesAndTheStoredTableOfPalettizedDibs) {
    const Dib dib = EightBitShortTable();
    const auto indexed = DecodeDibIndices(dib.info, dib.bits);
    ASSERT_TRUE(indexed.has_value());
    EXPECT_EQ(indexed->indices, (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(indexed->colours, (std::vector<std::uint32_t>{0x123456, 0x654321}));

    const Dib core = EightBitCore();
    const auto coreIndexed = DecodeDibIndices(core.info, core.bits);
    ASSERT_TRUE(coreIndexed.has_value());
    EXPECT_EQ(coreIndexed->indices, (std::vector<std::uint8_t>{2, 255, 1, 0}));
    EXPECT_EQ(coreIndexed->colours.size(), 256u);
}

TEST(DibDecoder, HasNoIndicesForDibsOfMoreThan8Bits) {
    for (const auto& build : {SixteenBit565, TwentyFourBitPadded, ThirtyTwoBitDefault}) {
        const Dib dib = build();
        EXPECT_TRUE(DecodeDib(dib.info, dib.bits).has_value());
        EXPECT_FALSE(DecodeDibIndices(dib.info, dib.bits).has_value());
    }
}

// ---------------------------------------------------------------- run-length

// A run-length DIB of 16 colours: entry 0 is kEntry0, entry i is i * 0x010101.
Dib RleDib(int bitCount, std::int32_t width, std::int32_t height, std::vector<std::byte> data) {
    DibHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = std::uint16_t(bitCount);
    h.compression = bitCount == 8 ? 1 : 2;
    h.imageSize = std::uint32_t(data.size());
    h.coloursUsed = 16;
    auto info = HeaderBytes(h);
    for (std::uint32_t i = 0; i < 16; ++i) AppendColours(info, {i == 0 ? kEntry0 : i * 0x010101u});
    return {info, std::move(data)};
}

struct RleCase {
    const char* what;
    int bitCount;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::byte> data;
    std::vector<std::uint8_t> indices;  // top row first
};

TEST(DibDecoder, DecodesRunLengthDataAsFarAsItIsValid) {
    const std::vector<RleCase> cases = {
        // Well-formed data.
        {"RLE8 runs, end of line, end of bitmap", 8, 4, 2, Bytes({3, 1, 0, 0, 2, 2, 0, 1}),
         {2, 2, 0, 0, 1, 1, 1, 0}},
        {"RLE8 absolute pixels of odd count and their padding byte", 8, 4, 2,
         Bytes({0, 3, 5, 6, 7, 0xEE, 1, 8, 0, 1}), {0, 0, 0, 0, 5, 6, 7, 8}},
        {"RLE8 delta skips pixels, which keep index 0", 8, 4, 2, Bytes({1, 9, 0, 2, 2, 1, 1, 10, 0, 1}),
         {0, 0, 0, 10, 9, 0, 0, 0}},
        {"RLE8 without an end-of-bitmap code", 8, 4, 2, Bytes({4, 2}), {0, 0, 0, 0, 2, 2, 2, 2}},
        {"RLE4 run alternates the two nibbles", 4, 5, 1, Bytes({5, 0x12, 0, 1}), {1, 2, 1, 2, 1}},
        {"RLE4 absolute nibbles of odd count, padded to a 16-bit boundary", 4, 5, 2,
         Bytes({0, 5, 0x12, 0x34, 0x5F, 0xEE, 0, 0, 3, 0x67, 0, 1}), {6, 7, 6, 0, 0, 1, 2, 3, 4, 5}},
        {"RLE4 absolute nibbles in an even number of bytes need no padding", 4, 6, 1,
         Bytes({0, 3, 0x12, 0x3F, 3, 0x45, 0, 1}), {1, 2, 3, 4, 5, 4}},
        // Data that leaves the picture.
        {"a run past the row's end is cut, not wrapped", 8, 4, 2, Bytes({6, 3, 0, 0, 1, 4, 0, 1}),
         {4, 0, 0, 0, 3, 3, 3, 3}},
        {"absolute pixels past the row's end are cut; the data goes on after them", 8, 4, 2,
         Bytes({0, 5, 1, 2, 3, 4, 5, 0xEE, 0, 0, 1, 7, 0, 1}), {7, 0, 0, 0, 1, 2, 3, 4}},
        {"a delta right of the row's end cuts the rest of the row", 8, 4, 2,
         Bytes({1, 1, 0, 2, 9, 0, 2, 5, 0, 0, 1, 6, 0, 1}), {6, 0, 0, 0, 1, 0, 0, 0}},
        {"a delta above the top row ends the decoding", 8, 4, 2, Bytes({1, 5, 0, 2, 0, 5, 1, 6}),
         {0, 0, 0, 0, 5, 0, 0, 0}},
        {"an end of line past the top row ends the decoding", 8, 4, 2,
         Bytes({1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 1}), {2, 0, 0, 0, 1, 0, 0, 0}},
        {"RLE4 run past the row's end is cut", 4, 3, 1, Bytes({9, 0x12, 0, 1}), {1, 2, 1}},
        // Data that stops inside a command.
        {"data stops between a count and its value", 8, 4, 1, Bytes({2, 3, 5}), {3, 3, 0, 0}},
        {"absolute pixels cut off by the end of the data", 8, 4, 1, Bytes({0, 4, 1, 2}), {1, 2, 0, 0}},
        {"absolute run without its padding byte at the end", 8, 4, 1, Bytes({0, 3, 1, 2, 3}), {1, 2, 3, 0}},
        {"delta without its offsets", 8, 4, 1, Bytes({1, 5, 0, 2, 1}), {5, 0, 0, 0}},
        {"RLE4 absolute nibbles cut off", 4, 5, 1, Bytes({0, 5, 0x12}), {1, 2, 0, 0, 0}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Dib dib = RleDib(c.bitCount, c.width, c.height, c.data);
        const auto indexed = DecodeDibIndices(dib.info, dib.bits);
        ASSERT_TRUE(indexed.has_value());
        EXPECT_EQ(indexed->width, c.width);
        EXPECT_EQ(indexed->height, c.height);
        EXPECT_EQ(indexed->indices, c.indices);
    }
}

TEST(DibDecoder, PixelsThatRunLengthDataSkipsShowTableEntry0) {
    const Dib dib = RleDib(8, 3, 1, Bytes({1, 9, 0, 2, 1, 0, 1, 5, 0, 1}));
    const auto image = DecodeDib(dib.info, dib.bits);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixels, (std::vector<std::uint32_t>{0x090909, kEntry0, 0x050505}));
}

TEST(DibDecoder, ReadsRunLengthDataOnlyAsFarAsTheStoredSize) {
    // The bits go on past the stored size with a run that must not show.
    Dib dib = RleDib(8, 4, 1, Bytes({2, 3}));
    dib.bits = Bytes({2, 3, 2, 4});
    const auto indexed = DecodeDibIndices(dib.info, dib.bits);
    ASSERT_TRUE(indexed.has_value());
    EXPECT_EQ(indexed->indices, (std::vector<std::uint8_t>{3, 3, 0, 0}));
}

// ---------------------------------------------------------------- broken DIBs

struct BrokenCase {
    const char* what;
    std::function<Dib()> build;
};

// A good 2x2 8-bit DIB with a table of two colours, to be spoilt.
Dib Good8Bit(DibHeader h = {}) {
    if (h.size != 12 && h.coloursUsed == 0) h.coloursUsed = 2;
    auto info = HeaderBytes(h);
    const bool core = h.size == 12;
    const std::uint32_t entries = core ? (1u << h.bitCount) : h.coloursUsed;
    for (std::uint32_t i = 0; i < entries; ++i) AppendColours(info, {i}, core);
    return {info, std::vector<std::byte>(64)};
}

DibHeader Header(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t compression) {
    DibHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = bitCount;
    h.compression = compression;
    h.imageSize = compression == 1 || compression == 2 ? 2 : 0;
    return h;
}

TEST(DibDecoder, RefusesBrokenDibsWithoutReadingPastThem) {
    const std::vector<BrokenCase> cases = {
        {"no bytes at all", [] { return Dib{}; }},
        {"header size cut short", [] { return Dib{Bytes({40, 0}), {}}; }},
        {"header cut short",
         [] {
             Dib dib = Good8Bit();
             dib.info.resize(39);
             return dib;
         }},
        {"header size larger than the bytes given",
         [] {
             Dib dib = Good8Bit();
             dib.info[0] = std::byte{124};
             return dib;
         }},
        {"colour table cut short",
         [] {
             Dib dib = Good8Bit();
             dib.info.pop_back();
             return dib;
         }},
        {"core header's full table cut short",
         [] {
             DibHeader h = Header(2, 2, 8, 0);
             h.size = 12;
             Dib dib = Good8Bit(h);
             dib.info.resize(dib.info.size() - 3);
             return dib;
         }},
        {"bit-field masks cut short",
         [] {
             auto info = HeaderBytes(Header(2, 2, 16, 3));
             AppendLe32(info, 0xF800);
             AppendLe32(info, 0x07E0);
             return Dib{info, std::vector<std::byte>(8)};
         }},
        {"bit-field header too short to hold its masks",
         [] {
             DibHeader h = Header(2, 2, 16, 3);
             h.size = 44;
             return Dib{HeaderBytes(h), std::vector<std::byte>(8)};
         }},
        {"pixel bits one byte short",
         [] {
             Dib dib = Good8Bit(Header(3, 2, 24, 0));
             dib.bits.resize(2 * 12 - 1);
             return dib;
         }},
        {"top-down pixel bits one byte short",
         [] {
             Dib dib = Good8Bit(Header(5, -3, 8, 0));
             dib.bits.resize(3 * 8 - 1);
             return dib;
         }},
        {"no pixel bits",
         [] {
             Dib dib = Good8Bit();
             dib.bits.clear();
             return dib;
         }},
        {"run-length size larger than the bits given",
         [] {
             DibHeader h = Header(2, 2, 8, 1);
             h.imageSize = 10;
             Dib dib = Good8Bit(h);
             dib.bits = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0});
             return dib;
         }},
        {"run-length data without a size",
         [] {
             DibHeader h = Header(2, 2, 8, 1);
             h.imageSize = 0;
             return Good8Bit(h);
         }},
        {"huge width and height, few bits", [] { return Good8Bit(Header(0x7FFFFFFF, 0x7FFFFFFF, 1, 0)); }},
        {"huge top-down height, few bits", [] { return Good8Bit(Header(1, -0x7FFFFFFF, 8, 0)); }},
        {"run-length picture over the pixel limit", [] { return Good8Bit(Header(4097, 4096, 8, 1)); }},
        {"run-length picture of the largest width", [] { return Good8Bit(Header(0x7FFFFFFF, 1, 4, 2)); }},
        {"height of -2^31", [] { return Good8Bit(Header(2, std::int32_t(0x80000000u), 8, 0)); }},
        {"width 0", [] { return Good8Bit(Header(0, 2, 8, 0)); }},
        {"negative width", [] { return Good8Bit(Header(-2, 2, 8, 0)); }},
        {"height 0", [] { return Good8Bit(Header(2, 0, 8, 0)); }},
        {"RLE8 at 4 bits", [] { return Good8Bit(Header(2, 2, 4, 1)); }},
        {"RLE4 at 8 bits", [] { return Good8Bit(Header(2, 2, 8, 2)); }},
        {"RLE8 at 24 bits", [] { return Good8Bit(Header(2, 2, 24, 1)); }},
        {"bit fields at 8 bits", [] { return Good8Bit(Header(2, 2, 8, 3)); }},
        {"bit fields at 24 bits", [] { return Good8Bit(Header(2, 2, 24, 3)); }},
        {"bit count 2", [] { return Good8Bit(Header(2, 2, 2, 0)); }},
        {"bit count 0", [] { return Good8Bit(Header(2, 2, 0, 0)); }},
        {"JPEG compression", [] { return Good8Bit(Header(2, 2, 8, 4)); }},
        {"top-down run-length data", [] { return Good8Bit(Header(2, -2, 8, 1)); }},
        {"core header at 16 bits",
         [] {
             DibHeader h = Header(2, 2, 16, 0);
             h.size = 12;
             return Dib{HeaderBytes(h), std::vector<std::byte>(64)};
         }},
        {"header size of no known kind",
         [] {
             DibHeader h = Header(2, 2, 24, 0);
             h.size = 20;
             return Dib{HeaderBytes(h), std::vector<std::byte>(64)};
         }},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Dib dib = c.build();
        EXPECT_FALSE(DecodeDib(dib.info, dib.bits).has_value());
        EXPECT_FALSE(DecodeDibIndices(dib.info, dib.bits).has_value());
    }
}

TEST(DibDecoder, BuildsPicturesUpToThePixelLimit) {
    // 4096 x 4096 is exactly the limit; run-length data keeps the bits small.
    const Dib dib = Good8Bit(Header(4096, 4096, 8, 1));
    const auto indexed = DecodeDibIndices(dib.info, dib.bits);
    ASSERT_TRUE(indexed.has_value());
    EXPECT_EQ(indexed->indices.size(), kMaxDibPixels);
}

TEST(DibDecoder, ExpandsIndicesPastAShortTableToBlack) {
    IndexedImage image;
    image.width = 3;
    image.height = 1;
    image.indices = {0, 1, 200};
    image.colours = {0x123456};
    EXPECT_EQ(ExpandIndices(image).pixels, (std::vector<std::uint32_t>{0x123456, 0, 0}));
}

}  // namespace
}  // namespace doz::platform::posix
