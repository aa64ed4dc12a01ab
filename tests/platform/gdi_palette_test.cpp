// Palettes on the native display: the system palette, realization in the
// foreground and background, nearest entries and the colours of DIBs on the
// 8-bit display.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "platform/posix/display/gdi_constants.h"
#include "platform/posix/display/gdi_engine.h"
#include "platform/posix/display/system_palette.h"
#include "gdi_test_support.h"

namespace doz::platform::posix {
namespace {

using test::TestBitmap;
using test::TestWindow;

PaletteEntry Entry(std::uint32_t rgb) {
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 0};
}
std::vector<PaletteEntry> Entries(std::initializer_list<std::uint32_t> colours) {
    std::vector<PaletteEntry> out;
    for (std::uint32_t c : colours) out.push_back(Entry(c));
    return out;
}
std::uint32_t SystemColour(GdiEngine& engine, std::uint32_t index) {
    PaletteEntry e;
    engine.GetSystemPaletteEntries(index, std::span(&e, 1));
    return RgbOf(e);
}
// What a free entry shows before any realization.
std::uint32_t InitialColour(std::uint32_t index) {
    GdiEngine fresh(DisplayKind::kPalette8);
    return SystemColour(fresh, index);
}
// `count` colours that are no static colour: (1, n / 256, n % 256) on.
std::vector<PaletteEntry> NewColours(std::uint32_t first, std::uint32_t count) {
    std::vector<PaletteEntry> out;
    for (std::uint32_t i = 0; i < count; ++i) out.push_back(Entry(0x010000 + first + i));
    return out;
}

TEST(GdiPalette, SystemPaletteHoldsTheStaticColoursAtTheirPlaces) {
    for (const DisplayKind kind : {DisplayKind::kPalette8, DisplayKind::kTrueColour}) {
        GdiEngine engine(kind);
        const bool palette = kind == DisplayKind::kPalette8;
        std::array<PaletteEntry, 256> entries{};
        // A display without a palette fills the entries in but counts none.
        ASSERT_EQ(engine.GetSystemPaletteEntries(0, entries), palette ? 256u : 0u);
        EXPECT_EQ(RgbOf(entries[7]), 0xC0C0C0u);
        EXPECT_EQ(RgbOf(entries[8]), 0xC0DCC0u);
        EXPECT_EQ(RgbOf(entries[9]), 0xA6CAF0u);
        EXPECT_EQ(RgbOf(entries[246]), 0xFFFBF0u);
        EXPECT_EQ(RgbOf(entries[247]), 0xA0A0A4u);
        EXPECT_EQ(RgbOf(entries[249]), 0xFF0000u);
        EXPECT_EQ(RgbOf(entries[255]), 0xFFFFFFu);
        for (std::uint32_t i = 0; i < 20; ++i) {
            EXPECT_EQ(RgbOf(entries[StaticEntryIndex(i)]), kStaticColours[i]);
        }
        EXPECT_EQ(engine.GetSystemPaletteEntries(250, entries), palette ? 6u : 0u);
        // The stock palette holds the same 20, in the same order.
        std::array<PaletteEntry, 20> stock{};
        ASSERT_EQ(engine.GetPaletteEntries(engine.GetStockObject(gdi::kDefaultPalette), 0, stock), 20u);
        for (std::uint32_t i = 0; i < 20; ++i) EXPECT_EQ(RgbOf(stock[i]), kStaticColours[i]);
    }
}

TEST(GdiPalette, ForegroundRealizationClaimsFreeEntriesInPaletteOrderOnce) {
    GdiEngine engine(DisplayKind::kPalette8);
    TestWindow window(engine, 2, 2);
    // Black and white are static already: only the three others take entries.
    // The count is of the palette's entries whose mapping changed: all five
    // at the first realization.
    const auto entries = Entries({0x000000, 0x102030, 0xFFFFFF, 0x405060, 0x708090});
    const GdiObject palette = engine.CreatePalette(entries);
    engine.SelectPalette(window.Dc(), palette, false);
    EXPECT_EQ(engine.RealizePalette(window.Dc()), 5u);
    EXPECT_EQ(SystemColour(engine, 10), 0x102030u);
    EXPECT_EQ(SystemColour(engine, 11), 0x405060u);
    EXPECT_EQ(SystemColour(engine, 12), 0x708090u);
    EXPECT_EQ(engine.RealizePalette(window.Dc()), 0u);
    // Unrealized, it is mapped anew as a whole, finding its colours where they are.
    EXPECT_TRUE(engine.UnrealizeObject(palette));
    EXPECT_EQ(engine.RealizePalette(window.Dc()), 5u);
    EXPECT_EQ(SystemColour(engine, 13), InitialColour(13));
    engine.SelectPalette(window.Dc(), engine.GetStockObject(gdi::kDefaultPalette), false);
    engine.DeleteObject(palette);
}

TEST(GdiPalette, ANewForegroundPaletteTakesBackThePreviousOnesEntries) {
    GdiEngine engine(DisplayKind::kPalette8);
    TestWindow window(engine, 1, 1);
    const GdiObject first = engine.CreatePalette(NewColours(0, 10));
    engine.SelectPalette(window.Dc(), first, false);
    EXPECT_EQ(engine.RealizePalette(window.Dc()), 10u);
    // Ten other colours in the foreground land on the same entries 10-19; in
    // the background they would have taken 20-29.
    const GdiObject second = engine.CreatePalette(NewColours(100, 10));
    engine.SelectPalette(window.Dc(), second, false);
    EXPECT_EQ(engine.RealizePalette(window.Dc()), 10u);
    EXPECT_EQ(SystemColour(engine, 10), 0x010000u + 100);
    EXPECT_EQ(SystemColour(engine, 19), 0x010000u + 109);
    EXPECT_EQ(SystemColour(engine, 20), InitialColour(20));
    engine.SelectPalette(window.Dc(), engine.GetStockObject(gdi::kDefaultPalette), false);
    engine.DeleteObject(first);
    engine.DeleteObject(second);
}

TEST(GdiPalette, ForegroundTakesEntriesHeldInTheBackgroundLowestFirst) {
    GdiEngine engine(DisplayKind::kPalette8);
    TestWindow window(engine, 1, 1);
    const DeviceContext memory = engine.CreateCompatibleDC(window.Dc());
    // A memory device context realizes in the background: it may still claim
    // free entries, and here it claims all 236.
    const GdiObject background = engine.CreatePalette(NewColours(0, 236));
    engine.SelectPalette(memory, background, false);
    EXPECT_EQ(engine.RealizePalette(memory), 236u);
    EXPECT_EQ(SystemColour(engine, 245), 0x010000u + 235);

    const auto extra = Entries({0x203040, 0x010000 + 5, 0x304050});
    const GdiObject foreground = engine.CreatePalette(extra);
    engine.SelectPalette(window.Dc(), foreground, false);
    EXPECT_EQ(engine.RealizePalette(window.Dc()), 3u);
    // The shared colour stays on entry 15; the new ones take 10 and 11.
    EXPECT_EQ(SystemColour(engine, 10), 0x203040u);
    EXPECT_EQ(SystemColour(engine, 11), 0x304050u);
    EXPECT_EQ(SystemColour(engine, 15), 0x010005u);
    engine.DeleteDC(memory);
}

TEST(GdiPalette, BackgroundRealizationMapsOntoTheNearestEntryWhenNoneIsFree) {
    GdiEngine engine(DisplayKind::kPalette8);
    TestWindow window(engine, 1, 1);
    const GdiObject full = engine.CreatePalette(NewColours(0, 236));
    engine.SelectPalette(window.Dc(), full, false);
    EXPECT_EQ(engine.RealizePalette(window.Dc()), 236u);

    // (250, 0, 0) is nearest to the static red; (1, 0, 9) is entry 19's colour
    // exactly; neither claims anything.
    TestWindow other(engine, 2, 1);
    const GdiObject late = engine.CreatePalette(Entries({0xFA0000, 0x010009}));
    engine.SelectPalette(other.Dc(), late, true);
    EXPECT_EQ(engine.RealizePalette(other.Dc()), 2u);  // its two entries, mapped for the first time
    const auto dib = test::Rgb32Dib(2, {0xFA0000, 0x010009});
    TestBitmap bitmap(engine, other.Dc(), dib);
    ASSERT_TRUE(engine.BitBlt(other.Dc(), 0, 0, 2, 1, bitmap.Dc(), 0, 0, 0xCC0020));
    EXPECT_EQ(other.Picture(), (std::vector<std::uint32_t>{0xFF0000, 0x010009}));
}

TEST(GdiPalette, DeletedPalettesFreeTheirEntries) {
    GdiEngine engine(DisplayKind::kPalette8);
    TestWindow window(engine, 1, 1);
    const GdiObject first = engine.CreatePalette(NewColours(0, 236));
    engine.SelectPalette(window.Dc(), first, false);
    EXPECT_EQ(engine.RealizePalette(window.Dc()), 236u);
    engine.SelectPalette(window.Dc(), engine.GetStockObject(gdi::kDefaultPalette), false);
    EXPECT_TRUE(engine.DeleteObject(first));
    const GdiObject second = engine.CreatePalette(Entries({0x123456}));
    engine.SelectPalette(window.Dc(), second, true);
    EXPECT_EQ(engine.RealizePalette(window.Dc()), 1u);
    EXPECT_EQ(SystemColour(engine, 10), 0x123456u);
}

TEST(GdiPalette, TrueColourRealizesNothing) {
    GdiEngine engine(DisplayKind::kTrueColour);
    TestWindow window(engine, 1, 1);
    const GdiObject palette = engine.CreatePalette(NewColours(0, 50));
    engine.SelectPalette(window.Dc(), palette, false);
    EXPECT_EQ(engine.RealizePalette(window.Dc()), 0u);
    EXPECT_EQ(SystemColour(engine, 10), 0u);
}

TEST(GdiPalette, NearestPaletteIndexIsTheSmallestSquaredDistanceFirstOnTies) {
    GdiEngine engine;
    const GdiObject palette = engine.CreatePalette(Entries({0x000000, 0x808080, 0x0000FF, 0x0A0000, 0x000A00}));
    struct Case {
        std::uint32_t colorRef;  // 0x00BBGGRR
        std::uint32_t index;
    };
    const Case cases[] = {
        {0x000000, 0}, {0x808080, 1}, {0xFF0000, 2},  // blue, as a COLORREF
        {0x000009, 3},                                // red 9: nearest (10, 0, 0)
        {0x000505, 0},                                // (5, 5, 0): 0, 3 and 4 tie at 50; 0 is first
        {0x0000FF, 1},                                // red 255: grey 128 is nearer than red 10
        {0x06000A, 3},                                // (10, 0, 6): red 10 is 36 away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorRef);
        EXPECT_EQ(engine.GetNearestPaletteIndex(palette, c.colorRef), c.index);
    }
    EXPECT_EQ(engine.GetNearestPaletteIndex(GdiObject{0x1234}, 0), gdi::kClrInvalid);
}

// Each DIB colour becomes the entry of the context's palette nearest to it,
// shown through the system palette; with the stock palette, the nearest
// static colour.
TEST(GdiPalette, EightBitDisplayShowsDibColoursThroughTheSelectedPalette) {
    GdiEngine engine(DisplayKind::kPalette8);
    TestWindow window(engine, 4, 2);
    const std::vector<std::uint32_t> colours = {0xC80000, 0x00C800, 0x1010F0, 0x7F7F7F};
    const GdiObject palette = engine.CreatePalette(Entries({0xC80000, 0x00C800, 0x1010F0, 0x646464}));
    const std::vector<std::uint32_t> throughPalette = {0xC80000, 0x00C800, 0x1010F0, 0x646464};
    const std::vector<std::uint32_t> throughStatics = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};

    const test::TestDib rgb = test::Rgb32Dib(4, colours);
    const test::TestDib indexed = test::Index8Dib(4, {0xC80000, 0x00C800, 0x1010F0, 0x7F7F7F}, {0, 1, 2, 3});
    for (const test::TestDib* dib : {&rgb, &indexed}) {
        {
            TestBitmap stock(engine, window.Dc(), *dib);
            engine.BitBlt(window.Dc(), 0, 1, 4, 1, stock.Dc(), 0, 0, 0xCC0020);
        }
        engine.SelectPalette(window.Dc(), palette, false);
        engine.RealizePalette(window.Dc());
        {
            TestBitmap mapped(engine, window.Dc(), *dib);
            engine.BitBlt(window.Dc(), 0, 0, 4, 1, mapped.Dc(), 0, 0, 0xCC0020);
        }
        engine.SelectPalette(window.Dc(), engine.GetStockObject(gdi::kDefaultPalette), false);
        std::vector<std::uint32_t> expected = throughPalette;
        expected.insert(expected.end(), throughStatics.begin(), throughStatics.end());
        EXPECT_EQ(window.Picture(), expected);
        // GetPixel reads the system palette colour of the index, as a COLORREF.
        EXPECT_EQ(engine.GetPixel(window.Dc(), 2, 0), 0xF01010u);
    }
}

TEST(GdiPalette, TheDisplayKindIsChosenBeforeTheFirstWindowOrContext) {
    GdiEngine engine;
    EXPECT_TRUE(engine.ChooseKind(DisplayKind::kPalette8));
    EXPECT_TRUE(engine.ChooseKind(DisplayKind::kTrueColour));
    const DeviceContext dc = engine.CreateCompatibleDC(kNoDeviceContext);
    EXPECT_FALSE(engine.ChooseKind(DisplayKind::kPalette8));
    EXPECT_EQ(engine.Kind(), DisplayKind::kTrueColour);
    engine.DeleteDC(dc);

    GdiEngine windowed;
    TestWindow window(windowed, 1, 1);
    EXPECT_FALSE(windowed.ChooseKind(DisplayKind::kPalette8));
}

// Before any realization the free entries show what Wine's 8-bit display
// shows (two cubes and greys); the true-colour display shows zeros there.
TEST(GdiPalette, FreeEntriesStartAsWinesDisplayShowsThem) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {10, 0x653F3F}, {11, 0x8B3F3F}, {16, 0x655F3F}, {95, 0x8B3F8B},  {96, 0x000055}, {97, 0x0000AA},
        {151, 0xFFFFAA}, {152, 0x151515}, {158, 0xD5D5D5}, {159, 0x000000}, {160, 0xB13F8B}, {245, 0xD73FD7},
    };
    GdiEngine palette8(DisplayKind::kPalette8);
    GdiEngine trueColour(DisplayKind::kTrueColour);
    for (const auto& [index, colour] : cases) {
        EXPECT_EQ(SystemColour(palette8, index), colour) << index;
        EXPECT_EQ(SystemColour(trueColour, index), 0u) << index;
    }
}

TEST(GdiPalette, DeviceCapsOfBothKinds) {
    struct Case {
        int index;
        int trueColour;
        int palette8;
    };
    const Case cases[] = {
        {gdi::kBitsPixel, 32, 8},   {gdi::kPlanes, 1, 1},           {gdi::kRasterCaps, 0, 0x100},
        {gdi::kSizePalette, 0, 256}, {gdi::kNumReserved, 20, 20},   {gdi::kNumColors, -1, 20},
        {gdi::kHorzRes, 640, 640},  {gdi::kVertRes, 480, 480},
    };
    GdiEngine trueColour(DisplayKind::kTrueColour);
    GdiEngine palette8(DisplayKind::kPalette8);
    const DeviceContext a = trueColour.CreateCompatibleDC(kNoDeviceContext);
    const DeviceContext b = palette8.CreateCompatibleDC(kNoDeviceContext);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(trueColour.GetDeviceCaps(a, c.index), c.trueColour);
        EXPECT_EQ(palette8.GetDeviceCaps(b, c.index), c.palette8);
    }
}

}  // namespace
}  // namespace doz::platform::posix
