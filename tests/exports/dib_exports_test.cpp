// The Dib family as a native host calls it from the shared library: a bitmap
// element of an archive painted into a window of the library's display.
#include "doz2orar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "archive_writer/archive_image.h"
#include "support/bmpsuite.h"
#include "support/png_image.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

const std::filesystem::path kSuite = DOZ_BMPSUITE_DIR;

TEST(DibExports, PaintAnArchivedBitmapIntoANativeWindow) {
    const auto reference = ReadPng(kSuite / "ref" / "pal8.png");
    ASSERT_TRUE(reference.has_value());
    const std::set<std::uint32_t> colours(reference->pixels.begin(), reference->pixels.end());
    TempDir dir;
    archive::ArchiveLayout layout;
    layout.copies = {{'b', "PAL8", 16,
                      BitmapElementOf(ReadFileBytes(kSuite / "g" / "pal8.bmp"), {colours.begin(), colours.end()}), 0,
                      0}};
    const std::string path = dir.Write("pictures.arc", archive::BuildArchiveImage(layout));

    HVUV2 source = Vuv2Open(path.c_str());
    ASSERT_NE(source, nullptr);
    HADIB image = DibOpen(source, "PAL8");
    ASSERT_NE(image, nullptr);
    const SIZE size = DibSize(image);
    ASSERT_EQ(std::uint32_t(size.cx), reference->width);
    ASSERT_EQ(std::uint32_t(size.cy), reference->height);

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "DibExports";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND window = CreateWindowExA(0, "DibExports", "", WS_POPUP | WS_VISIBLE, 0, 0, size.cx, size.cy, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(DibBeginPaint(image, dc), 1);
    EXPECT_EQ(DibPaint(image, 0, 0, nullptr, SRCCOPY), 1);
    EXPECT_EQ(DibEndPaint(image), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    // True colour: realizing changes no system palette entry.
    EXPECT_EQ(PalChangePalette(window, FALSE), FALSE);

    std::vector<DWORD> picture(reference->pixels.size());
    ASSERT_EQ(doz_GetWindowPicture(window, picture.data(), int(picture.size())), TRUE);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), reference->pixels.begin()));
    EXPECT_EQ(doz_GetWindowPicture(window, picture.data(), int(picture.size()) - 1), FALSE);

    EXPECT_EQ(DibClose(image), 1);
    EXPECT_EQ(DibPaint(image, 0, 0, nullptr, SRCCOPY), 0);
    EXPECT_EQ(Vuv2Close(source), 1);
    EXPECT_EQ(DestroyWindow(window), TRUE);
    EXPECT_EQ(DestroyWindow(window), FALSE);
    EXPECT_EQ(GetDC(window), nullptr);
    EXPECT_EQ(UnregisterClassA("DibExports", nullptr), TRUE);
}

}  // namespace
}  // namespace doz::test
