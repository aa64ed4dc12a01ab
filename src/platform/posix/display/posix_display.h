// The bitmap logic's display over the library's own GDI engine.
#pragma once

#include "platform/display.h"
#include "platform/posix/display/gdi_engine.h"

namespace doz::platform::posix {

class PosixDisplay final : public Display {
public:
    explicit PosixDisplay(GdiEngine& engine) : engine_(engine) {}

    GdiObject CreatePalette(std::span<const PaletteEntry> entries) override;
    bool UnrealizeObject(GdiObject object) override;
    bool DeleteObject(GdiObject object) override;
    GdiObject DefaultPalette() override;
    GdiObject SelectPalette(DeviceContext dc, GdiObject palette, bool forceBackground) override;
    std::uint32_t RealizePalette(DeviceContext dc) override;
    GdiObject CreateDIBitmap(DeviceContext dc, std::span<const std::byte> info,
                             std::span<const std::byte> bits) override;
    DeviceContext CreateCompatibleDC(DeviceContext dc) override;
    GdiObject SelectObject(DeviceContext dc, GdiObject object) override;
    bool DeleteDC(DeviceContext dc) override;
    bool BitBlt(DeviceContext destination, std::int32_t x, std::int32_t y, std::int32_t width,
                std::int32_t height, DeviceContext source, std::int32_t sourceX, std::int32_t sourceY,
                std::uint32_t rop) override;
    bool GdiFlush() override;
    DeviceContext GetDC(WindowHandle window) override;
    int ReleaseDC(WindowHandle window, DeviceContext dc) override;
    bool RedrawWindow(WindowHandle window, std::uint32_t flags) override;

private:
    GdiEngine& engine_;
};

}  // namespace doz::platform::posix
