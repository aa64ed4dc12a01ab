#include "platform/win32/win32_display.h"

#include <windows.h>

#include <cstddef>
#include <vector>

namespace doz::platform::win32 {
namespace {

HDC ToNative(DeviceContext dc) { return reinterpret_cast<HDC>(static_cast<std::uintptr_t>(dc)); }
HGDIOBJ ToNative(GdiObject object) { return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(object)); }
HPALETTE ToPalette(GdiObject object) { return static_cast<HPALETTE>(ToNative(object)); }
HWND ToNative(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }
DeviceContext FromNative(HDC dc) { return DeviceContext{reinterpret_cast<std::uintptr_t>(dc)}; }
GdiObject FromNative(HGDIOBJ object) { return GdiObject{reinterpret_cast<std::uintptr_t>(object)}; }

constexpr WORD kLogPaletteVersion = 0x300;

}  // namespace

GdiObject Win32Display::CreatePalette(std::span<const PaletteEntry> entries) {
    // LOGPALETTE ends in a one-entry array: allocate room for all of them.
    std::vector<std::byte> storage(offsetof(LOGPALETTE, palPalEntry) +
                                   sizeof(PALETTEENTRY) * (entries.empty() ? 1 : entries.size()));
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = kLogPaletteVersion;
    logical->palNumEntries = WORD(entries.size());
    PALETTEENTRY* out = logical->palPalEntry;
    for (const PaletteEntry& e : entries) *out++ = PALETTEENTRY{e.red, e.green, e.blue, e.flags};
    return FromNative(::CreatePalette(logical));
}

bool Win32Display::UnrealizeObject(GdiObject object) { return ::UnrealizeObject(ToNative(object)) != FALSE; }

bool Win32Display::DeleteObject(GdiObject object) { return ::DeleteObject(ToNative(object)) != FALSE; }

GdiObject Win32Display::DefaultPalette() { return FromNative(::GetStockObject(DEFAULT_PALETTE)); }

GdiObject Win32Display::SelectPalette(DeviceContext dc, GdiObject palette, bool forceBackground) {
    return FromNative(::SelectPalette(ToNative(dc), ToPalette(palette), forceBackground ? TRUE : FALSE));
}

std::uint32_t Win32Display::RealizePalette(DeviceContext dc) {
    const UINT changed = ::RealizePalette(ToNative(dc));
    return changed == GDI_ERROR ? 0 : changed;
}

GdiObject Win32Display::CreateDIBitmap(DeviceContext dc, std::span<const std::byte> info,
                                       std::span<const std::byte> bits) {
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(info.data());
    return FromNative(::CreateDIBitmap(ToNative(dc), header, CBM_INIT, bits.data(),
                                       reinterpret_cast<const BITMAPINFO*>(info.data()),
                                       DIB_RGB_COLORS));
}

DeviceContext Win32Display::CreateCompatibleDC(DeviceContext dc) {
    return FromNative(::CreateCompatibleDC(ToNative(dc)));
}

GdiObject Win32Display::SelectObject(DeviceContext dc, GdiObject object) {
    return FromNative(::SelectObject(ToNative(dc), ToNative(object)));
}

bool Win32Display::DeleteDC(DeviceContext dc) { return ::DeleteDC(ToNative(dc)) != FALSE; }

bool Win32Display::BitBlt(DeviceContext destination, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, DeviceContext source,
                          std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rop) {
    return ::BitBlt(ToNative(destination), x, y, width, height, ToNative(source), sourceX, sourceY,
                    rop) != FALSE;
}

bool Win32Display::GdiFlush() { return ::GdiFlush() != FALSE; }

DeviceContext Win32Display::GetDC(WindowHandle window) { return FromNative(::GetDC(ToNative(window))); }

int Win32Display::ReleaseDC(WindowHandle window, DeviceContext dc) {
    return ::ReleaseDC(ToNative(window), ToNative(dc));
}

bool Win32Display::RedrawWindow(WindowHandle window, std::uint32_t flags) {
    return ::RedrawWindow(ToNative(window), nullptr, nullptr, flags) != FALSE;
}

}  // namespace doz::platform::win32
