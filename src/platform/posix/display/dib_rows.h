// Unpacks the rows of an uncompressed DIB (BI_RGB or BI_BITFIELDS) into a
// top-down picture. The caller has checked that the bits hold every row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace doz::platform::posix {

// `rows` rows of `stride` bytes each; the first stored row is the bottom one
// unless `topDown`.
struct DibRows {
    std::span<const std::byte> bits;
    std::size_t stride = 0;
    std::int32_t width = 0;
    std::int32_t rows = 0;
    bool topDown = false;
};

// Where a 16 or 32-bit pixel keeps its red, green and blue.
struct ColourMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
};

// 1, 4 or 8-bit pixels to their indices, `width * rows` of them.
void UnpackIndexRows(const DibRows& rows, std::uint16_t bitCount, std::span<std::uint8_t> indices);

// 16, 24 or 32-bit pixels to 0x00RRGGBB; `masks` apply to 16 and 32 bits.
void UnpackRgbRows(const DibRows& rows, std::uint16_t bitCount, const ColourMasks& masks,
                   std::span<std::uint32_t> pixels);

}  // namespace doz::platform::posix
