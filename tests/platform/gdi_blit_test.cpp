// BitBlt on the native display: the raster operations of source and
// destination, clipping, overlapping copies; and handles that are gone.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "gdi_test_support.h"
#include "platform/posix/display/gdi_constants.h"
#include "platform/posix/display/gdi_engine.h"

namespace doz::platform::posix {
namespace {

using test::TestBitmap;
using test::TestWindow;

constexpr std::uint32_t kSrcCopy = 0xCC0020;

struct RopCase {
    const char* name;
    std::uint32_t code;
    std::uint8_t table;  // bit 0: S=0 D=0, bit 1: S=0 D=1, bit 2: S=1 D=0, bit 3: S=1 D=1
};
const RopCase kRops[] = {
    {"BLACKNESS", 0x00000042, 0b0000},   {"NOTSRCERASE", 0x001100A6, 0b0001}, {"DSna", 0x00220326, 0b0010},
    {"NOTSRCCOPY", 0x00330008, 0b0011},  {"SRCERASE", 0x00440328, 0b0100},    {"DSTINVERT", 0x00550009, 0b0101},
    {"SRCINVERT", 0x00660046, 0b0110},   {"DSan", 0x007700E6, 0b0111},        {"SRCAND", 0x008800C6, 0b1000},
    {"DSxn", 0x00990066, 0b1001},        {"D", 0x00AA0029, 0b1010},           {"MERGEPAINT", 0x00BB0226, 0b1011},
    {"SRCCOPY", 0x00CC0020, 0b1100},     {"SDno", 0x00DD0228, 0b1101},        {"SRCPAINT", 0x00EE0086, 0b1110},
    {"WHITENESS", 0x00FF0062, 0b1111},
};

std::vector<std::byte> GreyTableInfo(std::int32_t width) {
    std::vector<std::byte> info = test::HeaderBytes({.width = width, .height = -1, .bitCount = 8, .coloursUsed = 256});
    for (std::uint32_t i = 0; i < 256; ++i) test::AppendColours(info, {i * 0x010101});
    return info;
}

// On 8-bit DIB sections with the same table the operation combines the
// indices: S = 0xCC and D = 0xAA give the table byte itself, and the four
// pairs of 0x00 and 0xFF give each bit of the truth table.
TEST(GdiBlit, EveryRopOfSourceAndDestinationFollowsItsTruthTable) {
    GdiEngine engine;
    const auto info = GreyTableInfo(5);
    const DeviceContext sourceDc = engine.CreateCompatibleDC(kNoDeviceContext);
    const DeviceContext targetDc = engine.CreateCompatibleDC(kNoDeviceContext);
    const DibSection source = engine.CreateDIBSection(sourceDc, info);
    const DibSection target = engine.CreateDIBSection(targetDc, info);
    ASSERT_NE(source.bitmap, kNoObject);
    ASSERT_EQ(source.bits.size(), 8u);
    engine.SelectObject(sourceDc, source.bitmap);
    engine.SelectObject(targetDc, target.bitmap);
    const std::uint8_t s[5] = {0xCC, 0x00, 0x00, 0xFF, 0xFF};
    const std::uint8_t d[5] = {0xAA, 0x00, 0xFF, 0x00, 0xFF};
    std::memcpy(source.bits.data(), s, 5);
    for (const RopCase& rop : kRops) {
        SCOPED_TRACE(rop.name);
        std::memcpy(target.bits.data(), d, 5);
        ASSERT_TRUE(engine.BitBlt(targetDc, 0, 0, 5, 1, sourceDc, 0, 0, rop.code));
        EXPECT_EQ(std::uint8_t(target.bits[0]), std::uint8_t(rop.code >> 16));
        for (int bit = 0; bit < 4; ++bit) {
            EXPECT_EQ(std::uint8_t(target.bits[std::size_t(1 + bit)]), (rop.table >> bit & 1) != 0 ? 0xFF : 0x00);
        }
    }
    engine.DeleteDC(sourceDc);
    engine.DeleteDC(targetDc);
    engine.DeleteObject(source.bitmap);
    engine.DeleteObject(target.bitmap);
}

// On 32-bit device surfaces too, colour by colour.
TEST(GdiBlit, RopsCombineTrueColourPixelsBitwise) {
    GdiEngine engine;
    TestWindow window(engine, 1, 1);
    const TestBitmap source(engine, window.Dc(), test::Rgb32Dib(1, {0xCCCCCC}));
    const TestBitmap dest(engine, window.Dc(), test::Rgb32Dib(1, {0xAAAAAA}));
    for (const RopCase& rop : kRops) {
        SCOPED_TRACE(rop.name);
        ASSERT_TRUE(engine.BitBlt(window.Dc(), 0, 0, 1, 1, dest.Dc(), 0, 0, kSrcCopy));
        ASSERT_TRUE(engine.BitBlt(window.Dc(), 0, 0, 1, 1, source.Dc(), 0, 0, rop.code));
        EXPECT_EQ(engine.GetPixel(window.Dc(), 0, 0), (rop.code >> 16 & 0xFF) * 0x010101);
    }
}

TEST(GdiBlit, SourcesAndPatternsThatAreMissingOrRefused) {
    GdiEngine engine;
    TestWindow window(engine, 1, 1);
    EXPECT_FALSE(engine.BitBlt(window.Dc(), 0, 0, 1, 1, kNoDeviceContext, 0, 0, kSrcCopy));
    EXPECT_TRUE(engine.BitBlt(window.Dc(), 0, 0, 1, 1, kNoDeviceContext, 0, 0, 0x00FF0062));  // WHITENESS
    EXPECT_EQ(engine.GetPixel(window.Dc(), 0, 0), 0xFFFFFFu);
    EXPECT_TRUE(engine.BitBlt(window.Dc(), 0, 0, 1, 1, kNoDeviceContext, 0, 0, 0x00550009));  // DSTINVERT
    EXPECT_EQ(engine.GetPixel(window.Dc(), 0, 0), 0u);
    EXPECT_FALSE(engine.BitBlt(window.Dc(), 0, 0, 1, 1, window.Dc(), 0, 0, 0x00F00021));  // PATCOPY
    EXPECT_FALSE(engine.BitBlt(window.Dc(), 0, 0, 1, 1, window.Dc(), 0, 0, 0x005A0049));  // PATINVERT
}

// A 3x3 source of distinct colours copied into a black 4x4 window: only the
// pixels inside both surfaces change.
TEST(GdiBlit, ClipsToTheDestinationAndTheSourceAtEveryEdge) {
    struct Case {
        const char* name;
        std::int32_t x, y, width, height, sourceX, sourceY;
    };
    const Case cases[] = {
        {"inside", 1, 1, 2, 2, 0, 0},          {"past left", -2, 0, 3, 3, 0, 0},
        {"past top", 0, -1, 3, 3, 0, 0},       {"past right", 2, 1, 3, 3, 0, 0},
        {"past bottom", 1, 3, 3, 3, 0, 0},     {"source left", 0, 0, 3, 3, -1, 0},
        {"source top", 0, 0, 3, 3, 0, -2},     {"source right", 0, 0, 4, 2, 1, 0},
        {"source bottom", 0, 0, 2, 4, 0, 1},   {"all sides", -1, -1, 9, 9, -1, -1},
        {"outside", 4, 0, 2, 2, 0, 0},         {"source outside", 0, 0, 2, 2, 3, 0},
        {"negative extent", 3, 3, -2, -2, 3, 3}, {"huge", -2147483647, 0, 2147483647, 2, 0, 0},
    };
    GdiEngine engine;
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 1; i <= 9; ++i) colours.push_back(i * 0x111111);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window(engine, 4, 4);
        const TestBitmap source(engine, window.Dc(), test::Rgb32Dib(3, colours));
        EXPECT_TRUE(engine.BitBlt(window.Dc(), c.x, c.y, c.width, c.height, source.Dc(), c.sourceX, c.sourceY,
                                  kSrcCopy));
        // A negative extent covers the rectangle that ends before the point.
        std::int64_t x = c.x, y = c.y, w = c.width, h = c.height, sx = c.sourceX, sy = c.sourceY;
        if (w < 0) x += w, sx += w, w = -w;
        if (h < 0) y += h, sy += h, h = -h;
        std::vector<std::uint32_t> expected(16, 0);
        for (std::int64_t py = 0; py < 4; ++py) {
            for (std::int64_t px = 0; px < 4; ++px) {
                const std::int64_t fx = sx + px - x, fy = sy + py - y;
                if (px < x || px >= x + w || py < y || py >= y + h) continue;
                if (fx < 0 || fx >= 3 || fy < 0 || fy >= 3) continue;
                expected[std::size_t(py * 4 + px)] = colours[std::size_t(fy * 3 + fx)];
            }
        }
        EXPECT_EQ(window.Picture(), expected);
    }
}

TEST(GdiBlit, OverlappingCopiesWithinOneSurfaceReadBeforeTheyWrite) {
    GdiEngine engine;
    TestWindow window(engine, 3, 3);
    const TestBitmap picture(engine, window.Dc(),
                             test::Rgb32Dib(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    engine.BitBlt(window.Dc(), 0, 0, 3, 3, picture.Dc(), 0, 0, kSrcCopy);
    EXPECT_TRUE(engine.BitBlt(window.Dc(), 1, 1, 2, 2, window.Dc(), 0, 0, kSrcCopy));
    EXPECT_EQ(window.Picture(), (std::vector<std::uint32_t>{1, 2, 3, 4, 1, 2, 7, 4, 5}));
    EXPECT_TRUE(engine.BitBlt(window.Dc(), 0, 0, 2, 2, window.Dc(), 1, 1, 0x00660046));  // SRCINVERT
    EXPECT_EQ(window.Picture(), (std::vector<std::uint32_t>{1 ^ 1, 2 ^ 2, 3, 4 ^ 4, 1 ^ 5, 2, 7, 4, 5}));
}

TEST(GdiBlit, StaleAndForeignHandlesFail) {
    GdiEngine engine;
    const WindowHandle window = engine.CreateWindowSurface(2, 2);
    const DeviceContext windowDc = engine.GetDC(window);
    const DeviceContext memory = engine.CreateCompatibleDC(windowDc);
    const test::TestDib dib = test::Rgb32Dib(1, {0x123456});
    const GdiObject bitmap = engine.CreateDIBitmap(windowDc, dib.info, dib.bits);
    const GdiObject palette = engine.CreatePalette(std::vector<PaletteEntry>(3));
    ASSERT_EQ(engine.GetObjectType(std::uintptr_t(bitmap)), gdi::kObjBitmap);
    ASSERT_EQ(engine.GetObjectType(std::uintptr_t(palette)), gdi::kObjPalette);
    ASSERT_EQ(engine.GetObjectType(std::uintptr_t(memory)), gdi::kObjMemoryDc);
    ASSERT_EQ(engine.GetObjectType(std::uintptr_t(windowDc)), gdi::kObjDc);

    EXPECT_TRUE(engine.DeleteObject(bitmap));
    EXPECT_TRUE(engine.DeleteObject(palette));
    EXPECT_TRUE(engine.DeleteDC(memory));
    EXPECT_EQ(engine.ReleaseDC(window, windowDc), 1);
    EXPECT_TRUE(engine.DestroyWindowSurface(window));

    const DeviceContext foreignDc{0x7777};
    for (const DeviceContext dc : {memory, windowDc, foreignDc}) {
        EXPECT_EQ(engine.SelectObject(dc, engine.GetStockObject(gdi::kDefaultPalette)), kNoObject);
        EXPECT_EQ(engine.SelectPalette(dc, engine.GetStockObject(gdi::kDefaultPalette), false), kNoObject);
        EXPECT_EQ(engine.RealizePalette(dc), GdiEngine::kGdiError);
        EXPECT_FALSE(engine.BitBlt(dc, 0, 0, 1, 1, kNoDeviceContext, 0, 0, 0x42));
        EXPECT_EQ(engine.GetPixel(dc, 0, 0), gdi::kClrInvalid);
        EXPECT_FALSE(engine.DeleteDC(dc));
        EXPECT_EQ(engine.GetDeviceCaps(dc, gdi::kBitsPixel), 0);
        EXPECT_EQ(engine.GetObjectType(std::uintptr_t(dc)), 0u);
    }
    for (const GdiObject object : {bitmap, palette, GdiObject{0x7777}}) {
        EXPECT_FALSE(engine.DeleteObject(object));
        EXPECT_FALSE(engine.UnrealizeObject(object));
        EXPECT_EQ(engine.GetObjectType(std::uintptr_t(object)), 0u);
        PaletteEntry entry;
        EXPECT_EQ(engine.GetPaletteEntries(object, 0, std::span(&entry, 1)), 0u);
    }
    EXPECT_EQ(engine.GetDC(window), kNoDeviceContext);
    EXPECT_FALSE(engine.WindowPicture(window).has_value());
    EXPECT_FALSE(engine.DestroyWindowSurface(window));
    // The stock palette cannot be deleted: it stays.
    EXPECT_TRUE(engine.DeleteObject(engine.GetStockObject(gdi::kDefaultPalette)));
    EXPECT_EQ(engine.GetObjectType(std::uintptr_t(engine.GetStockObject(gdi::kDefaultPalette))), gdi::kObjPalette);
}

TEST(GdiBlit, MemoryContextsStartWithAOneByOneMonochromeBitmap) {
    GdiEngine engine;
    const DeviceContext memory = engine.CreateCompatibleDC(kNoDeviceContext);
    const GdiObject stock = engine.GetCurrentObject(memory, gdi::kObjBitmap);
    EXPECT_EQ(engine.GetObjectType(std::uintptr_t(stock)), gdi::kObjBitmap);
    EXPECT_EQ(engine.GetCurrentObject(memory, gdi::kObjPalette), engine.GetStockObject(gdi::kDefaultPalette));
    EXPECT_EQ(engine.GetPixel(memory, 0, 0), 0u);
    EXPECT_EQ(engine.GetPixel(memory, 1, 0), gdi::kClrInvalid);
    const test::TestDib dib = test::Rgb32Dib(1, {0x123456});
    const GdiObject bitmap = engine.CreateDIBitmap(memory, dib.info, dib.bits);
    EXPECT_EQ(engine.SelectObject(memory, bitmap), stock);
    // One bitmap in one memory context at a time.
    const DeviceContext second = engine.CreateCompatibleDC(kNoDeviceContext);
    EXPECT_EQ(engine.SelectObject(second, bitmap), kNoObject);
    EXPECT_EQ(engine.GetPixel(memory, 0, 0), 0x563412u);
    EXPECT_EQ(engine.SelectObject(memory, stock), bitmap);
    EXPECT_NE(engine.SelectObject(second, bitmap), kNoObject);
    engine.DeleteDC(second);
    engine.DeleteDC(memory);
    engine.DeleteObject(bitmap);
}

TEST(GdiBlit, GetDIBitsWritesBottomUpAndTopDownRows) {
    GdiEngine engine;
    const DeviceContext dc = engine.CreateCompatibleDC(kNoDeviceContext);
    const test::TestDib dib = test::Rgb32Dib(1, {0x010203, 0x040506});
    const GdiObject bitmap = engine.CreateDIBitmap(dc, dib.info, dib.bits);
    for (const int bitCount : {24, 32}) {
        for (const bool topDown : {false, true}) {
            SCOPED_TRACE(bitCount * 10 + topDown);
            const auto info = test::HeaderBytes({.width = 1, .height = topDown ? -2 : 2, .bitCount = std::uint16_t(bitCount)});
            std::vector<std::byte> bits(8, std::byte{0x77});
            EXPECT_EQ(engine.GetDIBits(dc, bitmap, 0, 2, bits, info), 2);
            const std::byte first = topDown ? std::byte{3} : std::byte{6};
            EXPECT_EQ(bits[0], first);
            EXPECT_EQ(bits[3], std::byte{0});
            EXPECT_EQ(bits[4], topDown ? std::byte{6} : std::byte{3});
            std::vector<std::byte> shortBits(7);
            EXPECT_EQ(engine.GetDIBits(dc, bitmap, 0, 2, shortBits, info), 0);
            EXPECT_EQ(engine.GetDIBits(dc, bitmap, 1, 5, bits, info), 1);  // only one line from scan 1
        }
    }
    engine.DeleteObject(bitmap);
    engine.DeleteDC(dc);
}

// A bottom-up DIB of four lines given as the band of scans 1 and 2: only
// those lines are set, where the whole picture would put them.
TEST(GdiBlit, SetDIBitsToDeviceSetsWholePicturesAndBandsOfScanLines) {
    GdiEngine engine;
    TestWindow window(engine, 1, 4);
    const test::TestDib whole = test::Index8Dib(1, {0x000000, 0x111111, 0x222222, 0x333333, 0x444444},
                                                {1, 2, 3, 4});
    EXPECT_EQ(engine.SetDIBitsToDevice(window.Dc(), 0, 0, 1, 4, 0, 0, 0, 4, whole.bits, whole.info), 4);
    EXPECT_EQ(window.Picture(), (std::vector<std::uint32_t>{0x111111, 0x222222, 0x333333, 0x444444}));

    TestWindow banded(engine, 1, 4);
    // Scan 0 is the bottom row (4); scans 1 and 2 are rows 3 and 2.
    const std::vector<std::byte> band(whole.bits.begin() + 4, whole.bits.begin() + 12);
    EXPECT_EQ(engine.SetDIBitsToDevice(banded.Dc(), 0, 0, 1, 4, 0, 0, 1, 2, band, whole.info), 2);
    EXPECT_EQ(banded.Picture(), (std::vector<std::uint32_t>{0, 0x222222, 0x333333, 0}));
}

TEST(GdiBlit, AttachedWindowsTakeTheGivenHandleAndKeepTheirPixelsWhenResized) {
    GdiEngine engine;
    const WindowHandle window{0x4242};
    ASSERT_TRUE(engine.AttachWindowSurface(window, 2, 2));
    EXPECT_FALSE(engine.AttachWindowSurface(window, 2, 2));
    EXPECT_FALSE(engine.AttachWindowSurface(WindowHandle{0}, 2, 2));
    const DeviceContext dc = engine.GetDC(window);
    const TestBitmap picture(engine, dc, test::Rgb32Dib(2, {1, 2, 3, 4}));
    ASSERT_TRUE(engine.BitBlt(dc, 0, 0, 2, 2, picture.Dc(), 0, 0, kSrcCopy));

    struct Case {
        std::int32_t width, height;
        std::vector<std::uint32_t> pixels;
    };
    const Case cases[] = {
        {3, 1, {1, 2, 0}},     // wider and lower: the top row stays
        {0, 0, {}},            // no area: nothing to keep
        {1, 2, {0, 0}},        // what the empty window had is gone
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine.ResizeWindowSurface(window, c.width, c.height));
        const auto shown = engine.WindowPicture(window);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->pixels, c.pixels) << c.width << "x" << c.height;
    }
    // The context drawing into a window of no area draws nothing and fails nothing.
    ASSERT_TRUE(engine.ResizeWindowSurface(window, 0, 0));
    EXPECT_TRUE(engine.BitBlt(dc, 0, 0, 2, 2, picture.Dc(), 0, 0, kSrcCopy));
    EXPECT_FALSE(engine.ResizeWindowSurface(window, -1, 2));
    EXPECT_TRUE(engine.DestroyWindowSurface(window));
    EXPECT_FALSE(engine.ResizeWindowSurface(window, 1, 1));
    EXPECT_EQ(engine.GetDC(window), kNoDeviceContext);
}

// Threads may draw at once: one engine, one window each.
TEST(GdiBlit, ThreadsDrawIntoWindowsOfOneEngine) {
    GdiEngine engine;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&engine, t] {
            TestWindow window(engine, 8, 8);
            const TestBitmap picture(engine, window.Dc(), test::Rgb32Dib(1, {std::uint32_t(t + 1)}));
            for (int i = 0; i < 200; ++i) engine.BitBlt(window.Dc(), i % 8, i / 8 % 8, 1, 1, picture.Dc(), 0, 0, kSrcCopy);
            EXPECT_EQ(window.Picture()[0], std::uint32_t(t + 1));
        });
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace doz::platform::posix
