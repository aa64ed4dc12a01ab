#include "dib/bitmap_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/cp932.h"
#include "frame/error.h"
#include "support/fake_display.h"
#include "support/memory_source.h"
#include "support/raised_text.h"

namespace doz::dib {
namespace {

using platform::DeviceContext;
using platform::GdiObject;
using Log = std::vector<std::string>;

bool AnyStartsWith(const Log& log, const std::string& prefix) {
    for (const std::string& line : log) {
        if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

using MemorySource = test::MemoryBitmapSource;

void PutLe32(std::vector<std::byte>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::byte(v >> (8 * i));
}

// A 4x2 8-bit image whose colour-use block lists `colours` (RGB, weight 1..).
std::vector<std::byte> BitmapElement(std::vector<std::uint32_t> colours, std::int32_t height = 2) {
    const std::size_t header = 14 + 40 + 4 * 4;
    const std::size_t pixels = 4 * std::size_t(height < 0 ? -height : height);
    std::vector<std::byte> b(header + pixels + 8 + 8 * colours.size());
    std::memcpy(b.data(), "BM", 2);
    PutLe32(b, 2, std::uint32_t(header + pixels));
    PutLe32(b, 10, std::uint32_t(header));
    PutLe32(b, 14, 40);
    PutLe32(b, 18, 4);
    PutLe32(b, 22, std::uint32_t(height));
    b[26] = std::byte(1);
    b[28] = std::byte(8);
    PutLe32(b, 46, 4);
    std::memcpy(b.data() + header + pixels, "WPAL", 4);
    PutLe32(b, header + pixels + 4, std::uint32_t(colours.size()));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        PutLe32(b, header + pixels + 8 + 8 * i, colours[i]);
        PutLe32(b, header + pixels + 12 + 8 * i, std::uint32_t(10 + i));
    }
    return b;
}

class BitmapRegistryTest : public ::testing::Test {
protected:
    BitmapRegistryTest() {
        source.elements["A"] = BitmapElement({0x0000FF, 0x00FF00});
        source.elements["B"] = BitmapElement({0xFF0000}, -2);
        source.elements["NOTBMP"] = {std::byte('X'), std::byte('Y'), std::byte(0)};
    }
    ImageHandle Open(const char* name) {
        const ImageHandle image = registry.Open(source, name);
        display.Take();
        return image;
    }
    std::string Raised(auto&& body) { return test::ErrorText(body); }

    test::FakeDisplay display;
    MemorySource source;
    BitmapRegistry registry{display};
    const DeviceContext hostDc{0x900};
};

TEST_F(BitmapRegistryTest, StartsWithOneBlackEntryAndRebuildsAtEveryOpenAndClose) {
    EXPECT_EQ(display.Take(), (Log{"CreatePalette 1 -> o100"}));
    const ImageHandle a = registry.Open(source, "A");
    EXPECT_EQ(source.requests, (Log{"b:A"}));
    EXPECT_EQ(display.Take(), (Log{"UnrealizeObject o100", "DeleteObject o100", "CreatePalette 2 -> o101"}));
    const auto& entries = display.palettes.at(registry.Palette().Handle());
    EXPECT_EQ(entries[0].flags, 0);
    registry.Close(a);
    EXPECT_EQ(display.Take(), (Log{"UnrealizeObject o101", "DeleteObject o101", "CreatePalette 2 -> o102"}));
    EXPECT_EQ(source.Out(), 0u);
}

TEST_F(BitmapRegistryTest, RefusedOpensGiveTheElementBack) {
    EXPECT_EQ(Raised([&] { registry.Open(source, "NONE"); }), "NONE: missing");
    EXPECT_EQ(Raised([&] { registry.Open(source, "NOTBMP"); }),
              std::string(CP932("NOTBMP: BMPではありません")));
    EXPECT_EQ(source.Out(), 0u);
    EXPECT_EQ(registry.OpenCount(), 0u);
}

TEST_F(BitmapRegistryTest, APaintSessionBuildsTheCacheOnceAndPutsThePaletteBack) {
    const ImageHandle a = Open("A");
    const std::string shared = display.Name(registry.Palette().Handle());
    display.selectedPalette[hostDc] = GdiObject{0x77};
    registry.BeginPaint(a, hostDc);
    EXPECT_EQ(display.Take(), (Log{"SelectPalette dc900 " + shared + " TRUE -> o77", "RealizePalette dc900",
                            "GetStockObject DEFAULT_PALETTE",
                            "SelectPalette dc900 stock TRUE -> " + shared,
                            "SelectPalette dc900 " + shared + " TRUE -> stock",
                            "CreateDIBitmap dc900 info=56 bits=8 -> o102",
                            "CreateCompatibleDC dc900 -> dc103", "SelectObject dc103 o102 -> o20",
                            "SelectPalette dc103 " + shared + " TRUE -> stock",
                            "RealizePalette dc103"}));
    registry.Paint(a, 5, 6, nullptr, 0xCC0020);
    const platform::Rectangle part{1, 1, 3, 2};
    registry.Paint(a, -1, 0, &part, 0x8800C6);
    registry.EndPaint(a);
    EXPECT_EQ(display.Take(), (Log{"BitBlt dc900 5 6 4 2 dc103 0 0 0xCC0020", "GdiFlush",
                            "BitBlt dc900 -1 0 2 1 dc103 1 1 0x8800C6", "GdiFlush",
                            "SelectPalette dc900 o77 TRUE -> " + shared}));
    // A second session with no palette change in between keeps the cache.
    registry.BeginPaint(a, hostDc);
    EXPECT_EQ(display.Take(), (Log{"SelectPalette dc900 " + shared + " TRUE -> o77",
                                            "RealizePalette dc900"}));
    registry.EndPaint(a);
}

TEST_F(BitmapRegistryTest, ASessionOnANullDeviceContextIsStillASession) {
    const ImageHandle a = Open("A");
    registry.BeginPaint(a, DeviceContext{0});
    EXPECT_EQ(Raised([&] { registry.Paint(a, 0, 0, nullptr, 0xCC0020); }), "");
    EXPECT_TRUE(AnyStartsWith(display.Take(), "BitBlt dc0 0 0 4 2 "));
    registry.EndPaint(a);
}

TEST_F(BitmapRegistryTest, NestedSessionsOnOneDeviceContext) {
    const ImageHandle a = Open("A");
    const ImageHandle b = Open("B");
    const GdiObject p{0x77};
    const GdiObject shared = registry.Palette().Handle();
    for (bool innerEndsFirst : {true, false}) {
        display.selectedPalette[hostDc] = p;
        registry.BeginPaint(a, hostDc);
        registry.BeginPaint(b, hostDc);
        registry.EndPaint(innerEndsFirst ? b : a);
        registry.EndPaint(innerEndsFirst ? a : b);
        EXPECT_EQ(display.selectedPalette[hostDc], innerEndsFirst ? p : shared);
    }
}

TEST_F(BitmapRegistryTest, HandlesThatAreNotOpenImagesAreRefusedUntouched) {
    const ImageHandle a = Open("A");
    int local = 0;
    for (ImageHandle bad : {ImageHandle(nullptr), ImageHandle(&local)}) {
        EXPECT_EQ(Raised([&] { registry.Close(bad); }), std::string(CP932("DibClose: 不正なHADIB")));
        EXPECT_EQ(Raised([&] { registry.BeginPaint(bad, hostDc); }),
                  std::string(CP932("DibBeginPaint: 不正なHADIB")));
        EXPECT_EQ(Raised([&] { registry.Paint(bad, 0, 0, nullptr, 0xCC0020); }),
                  std::string(CP932("DibPaint: 不正なHADIB")));
        EXPECT_EQ(Raised([&] { registry.Size(bad); }), std::string(CP932("DibSize: 不正なHADIB")));
        EXPECT_EQ(Raised([&] { registry.EndPaint(bad); }),
                  std::string(CP932("DibEndPaint: 不正なHADIB")));
    }
    // Without a session: painting and ending are refused.
    EXPECT_EQ(Raised([&] { registry.Paint(a, 0, 0, nullptr, 0xCC0020); }),
              std::string(CP932("DibPaint: 描画中ではありません")));
    EXPECT_EQ(Raised([&] { registry.EndPaint(a); }), std::string(CP932("DibEndPaint: 不正なHADIB")));
    EXPECT_TRUE(display.Take().empty());  // nothing was touched
    registry.BeginPaint(a, hostDc);
    registry.EndPaint(a);
    display.Take();
    EXPECT_EQ(Raised([&] { registry.EndPaint(a); }), std::string(CP932("DibEndPaint: 不正なHADIB")));
    EXPECT_TRUE(display.Take().empty());
}

TEST_F(BitmapRegistryTest, ClosingAPaintingImageEndsItsSessionFirst) {
    const ImageHandle a = Open("A");
    display.selectedPalette[hostDc] = GdiObject{0x77};
    registry.BeginPaint(a, hostDc);
    display.Take();
    registry.Close(a);
    const auto calls = display.Take();
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls.front().rfind("SelectPalette dc900 ", 0), 0u);
    EXPECT_EQ(display.selectedPalette[hostDc], GdiObject{0x77});
    EXPECT_EQ(Raised([&] { registry.EndPaint(a); }), std::string(CP932("DibEndPaint: 不正なHADIB")));
    EXPECT_EQ(source.Out(), 0u);
}

TEST_F(BitmapRegistryTest, SizeIsAsStored) {
    EXPECT_EQ(registry.Size(Open("B")).height, -2);
    EXPECT_EQ(registry.Size(Open("A")).width, 4);
}

TEST_F(BitmapRegistryTest, ChangePaletteRealizesDropsEveryCacheAndRedrawsWhenEntriesChanged) {
    const ImageHandle a = Open("A");
    registry.BeginPaint(a, hostDc);
    registry.EndPaint(a);
    const std::string shared = display.Name(registry.Palette().Handle());
    display.Take();

    display.realizeResult = 0;
    display.selectedPalette[display.windowDc] = GdiObject{0x66};
    EXPECT_FALSE(registry.ChangePalette(platform::WindowHandle{7}, false));
    const auto calls = display.Take();
    EXPECT_EQ(Log(calls.begin(), calls.begin() + 5), (Log{"GetDC w7 -> dc500", "SelectPalette dc500 " + shared + " FALSE -> o66",
                            "RealizePalette dc500", "SelectPalette dc500 o66 TRUE -> " + shared,
                            "ReleaseDC w7 dc500"}));
    EXPECT_TRUE(AnyStartsWith(calls, "DeleteDC "));
    EXPECT_FALSE(AnyStartsWith(calls, "RedrawWindow"));

    display.realizeResult = 3;
    EXPECT_TRUE(registry.ChangePalette(platform::WindowHandle{7}, true));
    EXPECT_EQ(display.Take().back(), "RedrawWindow w7 0x85");
    // The dropped cache is built again at the next session.
    registry.BeginPaint(a, hostDc);
    EXPECT_TRUE(AnyStartsWith(display.Take(), "CreateDIBitmap "));
    registry.EndPaint(a);
}

}  // namespace
}  // namespace doz::dib
