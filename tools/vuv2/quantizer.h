// Reducing a picture to a few colours (libimagequant).
#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"

namespace vuv2 {

struct QuantizedPicture {
    std::vector<std::uint8_t> indices;   // one a pixel, top row first
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB; may hold unused or repeated colours
};

// Quantizes `picture` to at most `maxColours` (2-256) colours, with
// libimagequant's default speed, no quality floor and full Floyd-Steinberg
// dithering. ToolError when the quantizer fails.
QuantizedPicture Quantize(const Picture& picture, int maxColours);

}  // namespace vuv2
