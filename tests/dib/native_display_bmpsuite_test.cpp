// The library's own path on the native display: every image of the BMP
// Suite's "good" set, opened as a bitmap element through the registry and
// painted into a window, shows exactly the pixels of its reference PNG.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "dib/bitmap_registry.h"
#include "platform/posix/display/gdi_engine.h"
#include "platform/posix/display/posix_display.h"
#include "support/bmpsuite.h"
#include "support/memory_source.h"
#include "support/png_image.h"

namespace doz::dib {
namespace {

using platform::posix::DisplayKind;
using platform::posix::GdiEngine;
using platform::posix::PosixDisplay;
using test::SuiteImage;

const std::filesystem::path kSuite = DOZ_BMPSUITE_DIR;
constexpr std::uint32_t kSrcCopy = 0xCC0020;

TEST(NativeDisplayBmpSuite, ListsEveryImage) {
    EXPECT_EQ(test::ReadSuiteRefmap(kSuite).size(), 27u) << "in " << kSuite;
}

class NativeDisplayBmpSuiteImage : public testing::TestWithParam<SuiteImage> {};

TEST_P(NativeDisplayBmpSuiteImage, PaintsItsReferencePixelsIntoAWindow) {
    const SuiteImage& suite = GetParam();
    const auto reference = test::ReadPng(kSuite / "ref" / suite.png);
    ASSERT_TRUE(reference.has_value()) << suite.png;
    // The colour-use block lists the picture's first colours: on true
    // colour they make the shared palette but change no pixel.
    std::set<std::uint32_t> colours(reference->pixels.begin(), reference->pixels.end());
    std::vector<std::uint32_t> listed(colours.begin(), colours.end());
    listed.resize(std::min<std::size_t>(listed.size(), 300));

    test::MemoryBitmapSource source;
    source.elements["PIC"] = test::BitmapElementOf(test::ReadFileBytes(kSuite / "g" / suite.bmp), listed);
    GdiEngine engine(DisplayKind::kTrueColour);
    PosixDisplay display(engine);
    BitmapRegistry registry(display);

    const ImageHandle image = registry.Open(source, "PIC");
    const platform::WindowHandle window =
        engine.CreateWindowSurface(std::int32_t(reference->width), std::int32_t(reference->height));
    const platform::DeviceContext dc = engine.GetDC(window);
    registry.BeginPaint(image, dc);
    // A top-down image stores a negative height: painted whole it would
    // cover the rows above the window's top, so it is painted by rectangle.
    const platform::Rectangle whole{0, 0, std::int32_t(reference->width), std::int32_t(reference->height)};
    const bool topDown = registry.Size(image).height < 0;
    registry.Paint(image, 0, 0, topDown ? &whole : nullptr, kSrcCopy);
    registry.EndPaint(image);
    EXPECT_EQ(engine.ReleaseDC(window, dc), 1);
    registry.Close(image);
    EXPECT_EQ(source.Out(), 0u);

    const auto picture = engine.WindowPicture(window);
    ASSERT_TRUE(picture.has_value());
    test::ExpectSamePixels(picture->pixels, reference->pixels, reference->width);
}

INSTANTIATE_TEST_SUITE_P(Good, NativeDisplayBmpSuiteImage, testing::ValuesIn(test::ReadSuiteRefmap(kSuite)),
                         test::SuiteTestName);

}  // namespace
}  // namespace doz::dib
