// The Windows subset of doz2orar_win32.h as a native host calls it from the
// shared library: the conversions between the Windows structures and the
// display's and window manager's own, and the lengths the wrappers derive
// from BITMAPINFO headers.
#include "doz2orar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Call {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Call> calls;

LRESULT CALLBACK Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    calls.push_back({window, message, wParam, lParam});
    if (message == WM_USER + 2) return LRESULT(wParam * 3);
    return DefWindowProcA(window, message, wParam, lParam);
}

class Win32Subset : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Recording;
        windowClass.lpszClassName = "Win32Subset";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        window_ = CreateWindowExA(0, "Win32Subset", "", WS_POPUP | WS_VISIBLE, 7, 9, 4, 2, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        dc_ = GetDC(window_);
        ASSERT_NE(dc_, nullptr);
        calls.clear();
    }
    void TearDown() override {
        ReleaseDC(window_, dc_);
        DestroyWindow(window_);
        UnregisterClassA("Win32Subset", nullptr);
    }

    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// A BITMAPINFOHEADER with room for a colour table after it.
struct Info {
    BITMAPINFOHEADER header{};
    RGBQUAD colours[4]{};
    const BITMAPINFO* Get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
    BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

Info HeaderOf(LONG width, LONG height, WORD bitCount) {
    Info info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = bitCount;
    info.header.biCompression = BI_RGB;
    return info;
}

DWORD Rgb(COLORREF c) { return DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c); }

TEST(Win32Layouts, MatchTheWindowsStructures) {
    EXPECT_EQ(sizeof(BITMAPINFOHEADER), 40u);
    EXPECT_EQ(sizeof(RGBQUAD), 4u);
    EXPECT_EQ(sizeof(PALETTEENTRY), 4u);
    EXPECT_EQ(sizeof(LOGPALETTE), 8u);
    EXPECT_EQ(sizeof(RECT), 16u);
    EXPECT_EQ(offsetof(BITMAPINFOHEADER, biCompression), 16u);
    EXPECT_EQ(offsetof(BITMAPINFOHEADER, biClrImportant), 36u);
    EXPECT_EQ(offsetof(MSG, message), sizeof(void*));
    EXPECT_EQ(offsetof(WNDCLASSA, lpfnWndProc), sizeof(void*));
}

TEST_F(Win32Subset, DibSectionsAndBandsKeepTheirRowPadding) {
    // 3 pixels of 24 bits: 9 bytes a row, padded to 12.
    Info info = HeaderOf(3, 2, 24);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc_, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    auto* bytes = static_cast<unsigned char*>(bits);
    const unsigned char rows[24] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0, 0, 0,   // bottom
                                    0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0, 0, 0};  // top
    std::memcpy(bytes, rows, sizeof rows);
    HDC memory = CreateCompatibleDC(dc_);
    HGDIOBJ previous = SelectObject(memory, section);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(GetObjectType(section), DWORD(OBJ_BITMAP));
    EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), HGDIOBJ(section));
    ASSERT_TRUE(BitBlt(dc_, 0, 0, 3, 2, memory, 0, 0, SRCCOPY));
    EXPECT_EQ(Rgb(GetPixel(dc_, 2, 0)), 0x998877u);
    EXPECT_EQ(Rgb(GetPixel(dc_, 0, 1)), 0x302010u);

    // Back out as 32 bits, top-down: the section's rows, unpadded.
    Info out = HeaderOf(3, -2, 32);
    std::vector<DWORD> read(6);
    EXPECT_EQ(GetDIBits(memory, section, 0, 2, read.data(), out.Get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(read, (std::vector<DWORD>{0x332211, 0x665544, 0x998877, 0x302010, 0x605040, 0x908070}));
    EXPECT_EQ(GetDIBits(memory, section, 0, 2, nullptr, out.Get(), DIB_RGB_COLORS), 0);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(section);

    // One scan line of the 24-bit picture (scan 1: its top row) to the device.
    EXPECT_EQ(SetDIBitsToDevice(dc_, 1, 1, 3, 1, 0, 1, 1, 1, rows + 12, info.Get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(Rgb(GetPixel(dc_, 1, 1)), 0x332211u);
    EXPECT_EQ(Rgb(GetPixel(dc_, 2, 1)), 0x665544u);
    EXPECT_EQ(Rgb(GetPixel(dc_, 3, 1)), 0x998877u);
    EXPECT_EQ(SetDIBitsToDevice(dc_, 0, 0, 3, 1, 0, 0, 0, 1, rows, info.Get(), DIB_PAL_COLORS), 0);
}

TEST_F(Win32Subset, DeviceBitmapsWithoutInitialBitsAreBlackAndOfTheHeadersSize) {
    Info info = HeaderOf(2, 3, 8);
    HBITMAP bitmap = CreateDIBitmap(dc_, &info.header, 0, nullptr, nullptr, DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    HDC memory = CreateCompatibleDC(dc_);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    EXPECT_EQ(GetPixel(memory, 1, 2), COLORREF(0));
    EXPECT_EQ(GetPixel(memory, 2, 0), CLR_INVALID);
    SelectObject(memory, previous);
    DeleteDC(memory);
    EXPECT_TRUE(DeleteObject(bitmap));
    // With CBM_INIT the bits are required.
    EXPECT_EQ(CreateDIBitmap(dc_, &info.header, CBM_INIT, nullptr, info.Get(), DIB_RGB_COLORS), nullptr);
}

TEST_F(Win32Subset, PalettesComeFromLogicalPalettes) {
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 3;
    const PALETTEENTRY given[3] = {{0x10, 0x20, 0x30, 0}, {0xF0, 0x00, 0x00, PC_NOCOLLAPSE}, {0x00, 0x00, 0xF0, 0}};
    std::memcpy(logical->palPalEntry, given, sizeof given);
    HPALETTE palette = CreatePalette(logical);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetObjectType(palette), DWORD(OBJ_PAL));
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 3u);
    PALETTEENTRY read[4]{};
    EXPECT_EQ(GetPaletteEntries(palette, 1, 4, read), 2u);
    EXPECT_EQ(read[0].peRed, 0xF0);
    EXPECT_EQ(read[0].peFlags, PC_NOCOLLAPSE);
    EXPECT_EQ(read[1].peBlue, 0xF0);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 0, 0xE0)), 2u);

    HPALETTE old = SelectPalette(dc_, palette, FALSE);
    EXPECT_EQ(old, HPALETTE(GetStockObject(DEFAULT_PALETTE)));
    EXPECT_NE(RealizePalette(dc_), GDI_ERROR);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PAL), HGDIOBJ(palette));
    SelectPalette(dc_, old, FALSE);
    EXPECT_TRUE(DeleteObject(palette));

    logical->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(logical), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST_F(Win32Subset, MessagesKeepTheirFieldsBothWays) {
    ASSERT_TRUE(PostMessageA(window_, WM_USER + 1, 0x1234, -5));
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, window_, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(message.hwnd, window_);
    EXPECT_EQ(message.message, UINT(WM_USER + 1));
    EXPECT_EQ(message.wParam, WPARAM(0x1234));
    EXPECT_EQ(message.lParam, LPARAM(-5));
    EXPECT_FALSE(TranslateMessage(&message));
    DispatchMessageA(&message);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, window_);
    EXPECT_EQ(calls[0].lParam, LPARAM(-5));
    EXPECT_EQ(SendMessageA(window_, WM_USER + 2, 7, 0), LRESULT(21));

    PostQuitMessage(3);
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, UINT(WM_QUIT));
    EXPECT_EQ(message.wParam, WPARAM(3));
}

TEST_F(Win32Subset, RedrawWindowWorksTheUpdateRectangleOfTheWindowManager) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE));
    const RECT part{1, 0, 3, 1};
    EXPECT_TRUE(RedrawWindow(window_, &part, nullptr, RDW_INVALIDATE | RDW_ERASE));
    ASSERT_TRUE(GetUpdateRect(window_, &update, FALSE));
    EXPECT_EQ(update.left, 1);
    EXPECT_EQ(update.right, 3);
    EXPECT_EQ(update.bottom, 1);
    EXPECT_TRUE(RedrawWindow(window_, nullptr, nullptr, RDW_VALIDATE));
    EXPECT_FALSE(GetUpdateRect(window_, nullptr, FALSE));

    calls.clear();
    EXPECT_TRUE(InvalidateRect(window_, nullptr, FALSE));
    EXPECT_TRUE(RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, UINT(WM_PAINT));
    EXPECT_FALSE(GetUpdateRect(window_, nullptr, FALSE));
    EXPECT_FALSE(RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE));
}

// BeginPaint reports and validates the update rectangle and gives a context
// of the window that EndPaint releases; a window that is not there gets none.
TEST_F(Win32Subset, BeginPaintTakesTheUpdateRectangleAndEndPaintReleasesTheContext) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    const RECT part{1, 0, 3, 2};
    ASSERT_TRUE(InvalidateRect(window_, &part, TRUE));
    PAINTSTRUCT paint;
    std::memset(&paint, 0x5A, sizeof paint);
    const HDC dc = BeginPaint(window_, &paint);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(paint.hdc, dc);
    EXPECT_TRUE(paint.fErase);
    EXPECT_EQ(paint.rcPaint.left, 1);
    EXPECT_EQ(paint.rcPaint.top, 0);
    EXPECT_EQ(paint.rcPaint.right, 3);
    EXPECT_EQ(paint.rcPaint.bottom, 2);
    EXPECT_FALSE(paint.fRestore);
    EXPECT_FALSE(GetUpdateRect(window_, nullptr, FALSE));
    EXPECT_FALSE(PeekMessageA(&message, window_, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // The context draws into the window.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_DC));
    EXPECT_TRUE(EndPaint(window_, &paint));
    EXPECT_EQ(GetObjectType(dc), 0u);

    // Nothing to paint: an empty rectangle, fErase FALSE, still a context.
    const HDC again = BeginPaint(window_, &paint);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(paint.fErase);
    EXPECT_EQ(paint.rcPaint.right - paint.rcPaint.left, 0);
    EXPECT_TRUE(EndPaint(window_, &paint));

    EXPECT_EQ(BeginPaint(nullptr, &paint), nullptr);
    EXPECT_EQ(BeginPaint(window_, nullptr), nullptr);
    EXPECT_FALSE(EndPaint(window_, nullptr));
}

TEST_F(Win32Subset, PositionsAndSizesReachTheWindowsPicture) {
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window_, &rect));
    EXPECT_EQ(rect.left, 7);
    EXPECT_EQ(rect.bottom, 11);
    POINT point{1, 1};
    ASSERT_TRUE(ClientToScreen(window_, &point));
    EXPECT_EQ(point.x, 8);
    EXPECT_EQ(point.y, 10);
    ASSERT_TRUE(ScreenToClient(window_, &point));
    EXPECT_EQ(point.x, 1);

    ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, 5, 3, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_TRUE(GetClientRect(window_, &rect));
    EXPECT_EQ(rect.right, 5);
    EXPECT_EQ(rect.bottom, 3);
    std::vector<DWORD> picture(15);
    EXPECT_TRUE(doz_GetWindowPicture(window_, picture.data(), 15));
    EXPECT_FALSE(doz_GetWindowPicture(window_, picture.data(), 14));
    EXPECT_EQ(GetPixel(dc_, 4, 2), COLORREF(0));
    EXPECT_EQ(GetPixel(dc_, 5, 2), CLR_INVALID);
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(GetParent(window_), nullptr);
    EXPECT_TRUE(ShowWindow(window_, SW_HIDE));
}

TEST_F(Win32Subset, TheDisplayKindIsChosenBeforeTheFirstWindowOnly) {
    EXPECT_FALSE(doz_ChooseDisplay(DOZ_DISPLAY_PALETTE8));
    EXPECT_FALSE(doz_ChooseDisplay(7));
    EXPECT_EQ(GetDeviceCaps(dc_, BITSPIXEL), 32);
    // Without a buffer: the number of entries a buffer would receive.
    PALETTEENTRY system[300];
    EXPECT_EQ(GetSystemPaletteEntries(dc_, 0, 0, nullptr), GetSystemPaletteEntries(dc_, 0, 300, system));
    EXPECT_EQ(GetSystemPaletteEntries(nullptr, 0, 300, system), 0u);
}

TEST(Win32Classes, NamesAreRequiredAndAtomsRefused) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = reinterpret_cast<LPCSTR>(std::uintptr_t(1));
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    EXPECT_EQ(CreateWindowExA(0, reinterpret_cast<LPCSTR>(std::uintptr_t(1)), "", 0, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(Win32Display, ThePaletteDisplayCanBeChosenFirst) {
    ASSERT_TRUE(doz_ChooseDisplay(DOZ_DISPLAY_PALETTE8));
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(memory, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
    EXPECT_EQ(GetSystemPaletteEntries(memory, 0, 0, nullptr), 256u);
    EXPECT_FALSE(doz_ChooseDisplay(DOZ_DISPLAY_TRUE_COLOUR));
    DeleteDC(memory);
}

}  // namespace
