// A GDI of the library's own: palettes, device-dependent bitmaps, DIB
// sections, device contexts and window surfaces behind opaque handles, drawn
// as Windows GDI draws them on a true-colour or an 8-bit palette display.
//
// Handles are non-zero values counted up and never handed out twice; a stale
// or foreign handle gives the call's failure result. One mutex guards the
// whole engine, so that any thread may draw.
//
// Where Windows leaves room, the engine decides:
// - Palette realization follows the rules of system_palette.h. On the true
//   colour display RealizePalette returns 0 and GetSystemPaletteEntries fills
//   in the 20 static colours at 0-9 and 246-255 and zeros between, and
//   returns 0, as GDI does on a display without a palette; NUMRESERVED is 20
//   on both displays.
// - Realizing the stock palette maps its colours onto the static entries and
//   touches nothing else. A memory device context realizes in the background.
// - An object deleted while a device context holds it selected loses its
//   handle at once and goes when the context lets it go. Deleting the stock
//   palette or the stock bitmap succeeds and does nothing.
// - A bitmap selected into one memory device context cannot be selected into
//   a second one (SelectObject fails), as with GDI.
// - BitBlt with a negative extent draws the rectangle that reaches back
//   from the point in both surfaces (blit.h), without mirroring; ROPs
//   that use a pattern are refused (FALSE). On 32-bit surfaces the operation
//   combines all four bytes; colours are read from the low three.
// - Between surfaces whose values mean different colours, BitBlt turns each
//   source pixel into its colour and that into the destination's value: on
//   the 8-bit display through the destination context's palette as
//   CreateDIBitmap does, into monochrome white as 1 and any other colour as 0.
// - PALETTEENTRY flags are kept but have no effect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>

#include "platform/display.h"
#include "platform/posix/display/blit.h"
#include "platform/posix/display/dib_decoder.h"
#include "platform/posix/display/gdi_objects.h"
#include "platform/posix/display/system_palette.h"

namespace doz::platform::posix {

enum class DisplayKind : std::uint8_t {
    kTrueColour,  // 32 bits a pixel
    kPalette8,    // 8-bit indices into the system palette
};

// CreateDIBSection's bitmap and the memory its pixels live in.
struct DibSection {
    GdiObject bitmap = kNoObject;
    std::span<std::byte> bits;
};

class GdiEngine {
public:
    explicit GdiEngine(DisplayKind kind = DisplayKind::kTrueColour);
    GdiEngine(const GdiEngine&) = delete;
    GdiEngine& operator=(const GdiEngine&) = delete;

    // Chooses the display kind; refused (false) once a window or a device
    // context has been made.
    bool ChooseKind(DisplayKind kind);
    DisplayKind Kind() const;

    // Palettes.
    GdiObject CreatePalette(std::span<const PaletteEntry> entries);
    std::uint32_t GetPaletteEntries(GdiObject palette, std::uint32_t start, std::span<PaletteEntry> out);
    // The palette's number of entries; 0 for no palette.
    std::uint32_t PaletteEntryCount(GdiObject palette) const;
    std::uint32_t GetNearestPaletteIndex(GdiObject palette, std::uint32_t colorRef);
    bool UnrealizeObject(GdiObject object);
    GdiObject SelectPalette(DeviceContext dc, GdiObject palette, bool forceBackground);
    // The number of system palette entries that changed; kGdiError for a bad context.
    std::uint32_t RealizePalette(DeviceContext dc);
    std::uint32_t GetSystemPaletteEntries(std::uint32_t start, std::span<PaletteEntry> out);
    static constexpr std::uint32_t kGdiError = 0xFFFFFFFF;

    // Objects.
    bool DeleteObject(GdiObject object);
    GdiObject GetStockObject(int which);
    std::uint32_t GetObjectType(std::uintptr_t handle);
    GdiObject GetCurrentObject(DeviceContext dc, std::uint32_t type);

    // Bitmaps. `info` is the BITMAPINFO (header, masks, colour table) and
    // `bits` the pixel bits, each with every byte it may be read to.
    GdiObject CreateDIBitmap(DeviceContext dc, std::span<const std::byte> info, std::span<const std::byte> bits);
    // 8, 24 and 32 bits, BI_RGB; the pixels start zeroed.
    DibSection CreateDIBSection(DeviceContext dc, std::span<const std::byte> info);
    // `bits` holds `lines` scan lines from `startScan` on (the bottom line is
    // scan 0 in a bottom-up DIB); (xSrc, ySrc) is the lower-left corner of
    // the source in a bottom-up DIB and the upper-left in a top-down one.
    // The lines set, 0 on failure.
    int SetDIBitsToDevice(DeviceContext dc, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, std::int32_t xSrc, std::int32_t ySrc,
                          std::uint32_t startScan, std::uint32_t lines, std::span<const std::byte> bits,
                          std::span<const std::byte> info);
    // Copies scan lines of `bitmap` into `bits` in the form `info`'s header
    // asks for: 24 or 32 bits, BI_RGB, bottom-up for a positive height,
    // top-down for a negative one, the bitmap's own width. The lines copied.
    int GetDIBits(DeviceContext dc, GdiObject bitmap, std::uint32_t startScan, std::uint32_t lines,
                  std::span<std::byte> bits, std::span<const std::byte> info);
    std::uint32_t GetPixel(DeviceContext dc, std::int32_t x, std::int32_t y);
    bool BitBlt(DeviceContext destination, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, DeviceContext source, std::int32_t sourceX, std::int32_t sourceY,
                std::uint32_t rop);
    bool GdiFlush();

    // Device contexts.
    DeviceContext CreateCompatibleDC(DeviceContext dc);
    bool DeleteDC(DeviceContext dc);
    // A bitmap into a memory device context: the bitmap selected before.
    GdiObject SelectObject(DeviceContext dc, GdiObject object);
    int GetDeviceCaps(DeviceContext dc, int index);
    DeviceContext GetDC(WindowHandle window);
    int ReleaseDC(WindowHandle window, DeviceContext dc);

    // Windows: a client area of the display's format, at first black. The
    // engine draws them; which parts need painting is the window manager's
    // business. CreateWindowSurface picks the handle, AttachWindowSurface
    // takes the window manager's (false when it is in use); a size of 0 gives
    // a context that draws nothing.
    WindowHandle CreateWindowSurface(std::int32_t width, std::int32_t height);
    bool AttachWindowSurface(WindowHandle window, std::int32_t width, std::int32_t height);
    // The pixels both sizes share are kept, the rest is black.
    bool ResizeWindowSurface(WindowHandle window, std::int32_t width, std::int32_t height);
    bool DestroyWindowSurface(WindowHandle window);
    // The client area as the display shows it now.
    std::optional<RgbImage> WindowPicture(WindowHandle window);

private:
    std::uintptr_t NextHandle() { return next_ += 0x10; }
    std::shared_ptr<PaletteObject> FindPalette(GdiObject palette) const;
    std::shared_ptr<BitmapObject> FindBitmap(GdiObject bitmap) const;
    DcObject* FindDc(DeviceContext dc);
    WindowObject* FindWindow(std::uintptr_t window);
    Surface* SurfaceOf(DcObject& dc);
    DcObject NewDc(std::uintptr_t window);
    std::optional<Surface> MakeDeviceSurface(std::int32_t width, std::int32_t height) const;
    std::optional<Surface> MakeWindowSurface(std::int32_t width, std::int32_t height) const;
    // A colour's system palette entry through the context's palette.
    std::uint8_t SystemIndexFor(const PaletteObject& palette, Rgb colour) const;
    Rgb ColourOfValue(const Surface& surface, std::uint32_t value) const;
    ValueConverter ConverterTo(const Surface& destination, const DcObject& dc, const Surface& source) const;

    mutable std::mutex mutex_;
    DisplayKind kind_;
    bool committed_ = false;
    std::uintptr_t next_ = 0x10000;
    SystemPalette system_;
    std::uintptr_t stockPalette_ = 0;
    std::uintptr_t stockBitmap_ = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<PaletteObject>> palettes_;
    std::unordered_map<std::uintptr_t, std::shared_ptr<BitmapObject>> bitmaps_;
    std::unordered_map<std::uintptr_t, DcObject> dcs_;
    std::unordered_map<std::uintptr_t, WindowObject> windows_;
};

}  // namespace doz::platform::posix
