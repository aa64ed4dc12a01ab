// The palette, bitmap and device-context services through which the bitmap
// logic draws, with the contract of the GDI calls of the same names. The
// handles are the host's own: a host passes its HDC and HWND through the
// exported functions, and the logic passes them on unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace doz::platform {

enum class DeviceContext : std::uintptr_t {};  // HDC
enum class GdiObject : std::uintptr_t {};      // HGDIOBJ: a palette, a bitmap, ...
enum class WindowHandle : std::uintptr_t {};   // HWND

inline constexpr DeviceContext kNoDeviceContext{0};
inline constexpr GdiObject kNoObject{0};

// One entry of a logical palette (PALETTEENTRY).
struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t flags = 0;
};

// A rectangle in logical coordinates (RECT).
struct Rectangle {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// RedrawWindow flags.
inline constexpr std::uint32_t kRedrawInvalidate = 0x0001;   // RDW_INVALIDATE
inline constexpr std::uint32_t kRedrawErase = 0x0004;        // RDW_ERASE
inline constexpr std::uint32_t kRedrawAllChildren = 0x0080;  // RDW_ALLCHILDREN

class Display {
public:
    virtual ~Display() = default;

    // CreatePalette from a logical palette of version 0x300 with these entries.
    virtual GdiObject CreatePalette(std::span<const PaletteEntry> entries) = 0;
    virtual bool UnrealizeObject(GdiObject object) = 0;
    virtual bool DeleteObject(GdiObject object) = 0;
    // GetStockObject(DEFAULT_PALETTE).
    virtual GdiObject DefaultPalette() = 0;
    // The palette selected before.
    virtual GdiObject SelectPalette(DeviceContext dc, GdiObject palette, bool forceBackground) = 0;
    // The number of system palette entries that changed; 0 for none (and on
    // a display without a palette).
    virtual std::uint32_t RealizePalette(DeviceContext dc) = 0;
    // CreateDIBitmap(dc, header, CBM_INIT, bits, info, DIB_RGB_COLORS): a
    // device bitmap whose colours are mapped onto the palette realized in
    // dc. `info` holds the info header with its masks and colour table and
    // `bits` the pixel bits; the caller has checked that each holds all the
    // bytes its header asks for.
    virtual GdiObject CreateDIBitmap(DeviceContext dc, std::span<const std::byte> info,
                                     std::span<const std::byte> bits) = 0;
    virtual DeviceContext CreateCompatibleDC(DeviceContext dc) = 0;
    // The object selected before.
    virtual GdiObject SelectObject(DeviceContext dc, GdiObject object) = 0;
    virtual bool DeleteDC(DeviceContext dc) = 0;
    virtual bool BitBlt(DeviceContext destination, std::int32_t x, std::int32_t y,
                        std::int32_t width, std::int32_t height, DeviceContext source,
                        std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rop) = 0;
    virtual bool GdiFlush() = 0;
    // The device context of the window's client area, and its release.
    virtual DeviceContext GetDC(WindowHandle window) = 0;
    virtual int ReleaseDC(WindowHandle window, DeviceContext dc) = 0;
    // RedrawWindow(window, no rectangle, no region, flags).
    virtual bool RedrawWindow(WindowHandle window, std::uint32_t flags) = 0;
};

// The display of this build: GDI on Windows, the library's own display
// layer elsewhere.
Display& DefaultDisplay();

}  // namespace doz::platform
