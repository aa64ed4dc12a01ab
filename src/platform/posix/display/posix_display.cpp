#include "platform/posix/display/posix_display.h"

#include "platform/posix/display/gdi_constants.h"
#include "platform/posix/display/window_redraw.h"

namespace doz::platform::posix {

GdiObject PosixDisplay::CreatePalette(std::span<const PaletteEntry> entries) {
    return engine_.CreatePalette(entries);
}
bool PosixDisplay::UnrealizeObject(GdiObject object) { return engine_.UnrealizeObject(object); }
bool PosixDisplay::DeleteObject(GdiObject object) { return engine_.DeleteObject(object); }
GdiObject PosixDisplay::DefaultPalette() { return engine_.GetStockObject(gdi::kDefaultPalette); }
GdiObject PosixDisplay::SelectPalette(DeviceContext dc, GdiObject palette, bool forceBackground) {
    return engine_.SelectPalette(dc, palette, forceBackground);
}
std::uint32_t PosixDisplay::RealizePalette(DeviceContext dc) {
    const std::uint32_t changed = engine_.RealizePalette(dc);
    return changed == GdiEngine::kGdiError ? 0 : changed;
}
GdiObject PosixDisplay::CreateDIBitmap(DeviceContext dc, std::span<const std::byte> info,
                                       std::span<const std::byte> bits) {
    return engine_.CreateDIBitmap(dc, info, bits);
}
DeviceContext PosixDisplay::CreateCompatibleDC(DeviceContext dc) { return engine_.CreateCompatibleDC(dc); }
GdiObject PosixDisplay::SelectObject(DeviceContext dc, GdiObject object) { return engine_.SelectObject(dc, object); }
bool PosixDisplay::DeleteDC(DeviceContext dc) { return engine_.DeleteDC(dc); }
bool PosixDisplay::BitBlt(DeviceContext destination, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, DeviceContext source, std::int32_t sourceX, std::int32_t sourceY,
                          std::uint32_t rop) {
    return engine_.BitBlt(destination, x, y, width, height, source, sourceX, sourceY, rop);
}
bool PosixDisplay::GdiFlush() { return engine_.GdiFlush(); }
DeviceContext PosixDisplay::GetDC(platform::WindowHandle window) { return engine_.GetDC(window); }
int PosixDisplay::ReleaseDC(platform::WindowHandle window, DeviceContext dc) { return engine_.ReleaseDC(window, dc); }
bool PosixDisplay::RedrawWindow(platform::WindowHandle window, std::uint32_t flags) {
    return posix::RedrawWindow(std::uintptr_t(window), nullptr, flags);
}

}  // namespace doz::platform::posix
