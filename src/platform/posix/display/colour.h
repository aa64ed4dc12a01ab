// Colours inside the display: 0x00RRGGBB, as the DIB decoder gives them, and
// the conversions to and from the host's COLORREF (0x00BBGGRR) and palette
// entries.
#pragma once

#include <cstdint>
#include <span>

#include "platform/display.h"

namespace doz::platform::posix {

using Rgb = std::uint32_t;

constexpr Rgb RgbOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Rgb(red) << 16 | Rgb(green) << 8 | Rgb(blue);
}
constexpr Rgb RgbOf(const PaletteEntry& e) { return RgbOf(e.red, e.green, e.blue); }
constexpr std::uint32_t ColorRefOf(Rgb c) {
    return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
}
constexpr Rgb RgbOfColorRef(std::uint32_t ref) { return ColorRefOf(ref & 0xFFFFFF); }

// The squared distance of two colours in RGB space.
std::uint32_t SquaredDistance(Rgb a, Rgb b);

// The index of the colour of `colours` nearest to `colour` (smallest squared
// distance; the first on ties); 0 for an empty list.
std::uint32_t NearestColour(std::span<const Rgb> colours, Rgb colour);

}  // namespace doz::platform::posix
