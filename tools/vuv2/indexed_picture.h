// A picture on a colour table of at most 236 colours, each with the number of
// pixels that show it: what a bitmap element holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture.h"

namespace vuv2 {

// The most colours a bitmap element made by the tool has: the shared
// palette's slots.
inline constexpr std::size_t kMaxElementColours = 236;

struct IndexedPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> indices;   // one a pixel, top row first
    std::vector<std::uint32_t> colours;  // 0x00RRGGBB, each used, heaviest first
    std::vector<std::uint32_t> counts;   // pixels of each colour
    bool quantized = false;
};

// The picture's own colours when it has at most kMaxElementColours, else a
// quantized version. Colours are ordered by pixel count, most first, ties by
// their value.
IndexedPicture ToIndexed(const Picture& picture);

}  // namespace vuv2
