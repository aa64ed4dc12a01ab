// A display that draws nothing: it logs every call in order, hands out
// distinct handles, keeps each palette's entries and answers RealizePalette
// with a count the test sets.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/display.h"

namespace doz::test {

class FakeDisplay final : public platform::Display {
public:
    std::vector<std::string> log;
    std::map<platform::GdiObject, std::vector<platform::PaletteEntry>> palettes;  // live ones
    std::map<platform::DeviceContext, platform::GdiObject> selectedPalette;
    std::uint32_t realizeResult = 0;
    platform::DeviceContext windowDc{0x500};

    static constexpr platform::GdiObject kStockPalette{0x10};

    std::string Name(platform::GdiObject object) const;
    std::string Name(platform::DeviceContext dc) const;

    platform::GdiObject CreatePalette(std::span<const platform::PaletteEntry> entries) override;
    bool UnrealizeObject(platform::GdiObject object) override;
    bool DeleteObject(platform::GdiObject object) override;
    platform::GdiObject DefaultPalette() override;
    platform::GdiObject SelectPalette(platform::DeviceContext dc, platform::GdiObject palette,
                                      bool forceBackground) override;
    std::uint32_t RealizePalette(platform::DeviceContext dc) override;
    platform::GdiObject CreateDIBitmap(platform::DeviceContext dc, std::span<const std::byte> info,
                                       std::span<const std::byte> bits) override;
    platform::DeviceContext CreateCompatibleDC(platform::DeviceContext dc) override;
    platform::GdiObject SelectObject(platform::DeviceContext dc, platform::GdiObject object) override;
    bool DeleteDC(platform::DeviceContext dc) override;
    bool BitBlt(platform::DeviceContext destination, std::int32_t x, std::int32_t y,
                std::int32_t width, std::int32_t height, platform::DeviceContext source,
                std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rop) override;
    bool GdiFlush() override;
    platform::DeviceContext GetDC(platform::WindowHandle window) override;
    int ReleaseDC(platform::WindowHandle window, platform::DeviceContext dc) override;
    bool RedrawWindow(platform::WindowHandle window, std::uint32_t flags) override;

    // The log since the last call, cleared.
    std::vector<std::string> Take();

private:
    std::uintptr_t next_ = 0x100;
    std::map<platform::DeviceContext, platform::GdiObject> selectedObject_;
};

}  // namespace doz::test
