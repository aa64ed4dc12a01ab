#include "support/fake_display.h"

#include <cstdio>
#include <utility>

namespace doz::test {

using platform::DeviceContext;
using platform::GdiObject;

std::string FakeDisplay::Name(GdiObject object) const {
    if (object == kStockPalette) return "stock";
    char text[32];
    std::snprintf(text, sizeof text, "o%zx", std::size_t(object));
    return text;
}

std::string FakeDisplay::Name(DeviceContext dc) const {
    char text[32];
    std::snprintf(text, sizeof text, "dc%zx", std::size_t(dc));
    return text;
}

GdiObject FakeDisplay::CreatePalette(std::span<const platform::PaletteEntry> entries) {
    const GdiObject palette{next_++};
    palettes[palette].assign(entries.begin(), entries.end());
    log.push_back("CreatePalette " + std::to_string(entries.size()) + " -> " + Name(palette));
    return palette;
}

bool FakeDisplay::UnrealizeObject(GdiObject object) {
    log.push_back("UnrealizeObject " + Name(object));
    return true;
}

bool FakeDisplay::DeleteObject(GdiObject object) {
    log.push_back("DeleteObject " + Name(object));
    palettes.erase(object);
    return true;
}

GdiObject FakeDisplay::DefaultPalette() {
    log.push_back("GetStockObject DEFAULT_PALETTE");
    return kStockPalette;
}

GdiObject FakeDisplay::SelectPalette(DeviceContext dc, GdiObject palette, bool forceBackground) {
    const auto found = selectedPalette.find(dc);
    const GdiObject previous = found == selectedPalette.end() ? kStockPalette : found->second;
    selectedPalette[dc] = palette;
    log.push_back("SelectPalette " + Name(dc) + " " + Name(palette) +
                  (forceBackground ? " TRUE" : " FALSE") + " -> " + Name(previous));
    return previous;
}

std::uint32_t FakeDisplay::RealizePalette(DeviceContext dc) {
    log.push_back("RealizePalette " + Name(dc));
    return realizeResult;
}

GdiObject FakeDisplay::CreateDIBitmap(DeviceContext dc, std::span<const std::byte> info,
                                      std::span<const std::byte> bits) {
    const GdiObject bitmap{next_++};
    log.push_back("CreateDIBitmap " + Name(dc) + " info=" + std::to_string(info.size()) +
                  " bits=" + std::to_string(bits.size()) + " -> " + Name(bitmap));
    return bitmap;
}

DeviceContext FakeDisplay::CreateCompatibleDC(DeviceContext dc) {
    const DeviceContext memory{next_++};
    log.push_back("CreateCompatibleDC " + Name(dc) + " -> " + Name(memory));
    return memory;
}

GdiObject FakeDisplay::SelectObject(DeviceContext dc, GdiObject object) {
    const auto found = selectedObject_.find(dc);
    const GdiObject previous = found == selectedObject_.end() ? GdiObject{0x20} : found->second;
    selectedObject_[dc] = object;
    log.push_back("SelectObject " + Name(dc) + " " + Name(object) + " -> " + Name(previous));
    return previous;
}

bool FakeDisplay::DeleteDC(DeviceContext dc) {
    log.push_back("DeleteDC " + Name(dc));
    return true;
}

bool FakeDisplay::BitBlt(DeviceContext destination, std::int32_t x, std::int32_t y,
                         std::int32_t width, std::int32_t height, DeviceContext source,
                         std::int32_t sourceX, std::int32_t sourceY, std::uint32_t rop) {
    char text[160];
    std::snprintf(text, sizeof text, "BitBlt %s %d %d %d %d %s %d %d 0x%X", Name(destination).c_str(),
                  x, y, width, height, Name(source).c_str(), sourceX, sourceY, rop);
    log.push_back(text);
    return true;
}

bool FakeDisplay::GdiFlush() {
    log.push_back("GdiFlush");
    return true;
}

DeviceContext FakeDisplay::GetDC(platform::WindowHandle window) {
    log.push_back("GetDC w" + std::to_string(std::size_t(window)) + " -> " + Name(windowDc));
    return windowDc;
}

int FakeDisplay::ReleaseDC(platform::WindowHandle window, DeviceContext dc) {
    log.push_back("ReleaseDC w" + std::to_string(std::size_t(window)) + " " + Name(dc));
    return 1;
}

bool FakeDisplay::RedrawWindow(platform::WindowHandle window, std::uint32_t flags) {
    char text[64];
    std::snprintf(text, sizeof text, "RedrawWindow w%zu 0x%X", std::size_t(window), flags);
    log.push_back(text);
    return true;
}

std::vector<std::string> FakeDisplay::Take() { return std::exchange(log, {}); }

}  // namespace doz::test
