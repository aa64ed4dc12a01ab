// A picture read from an image file: 8-bit RGB pixels, top row first.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/posix/display/dib_decoder.h"

namespace vuv2 {

// The most pixels a picture may have (as many as the DIB decoder takes);
// larger pictures are refused before their pixels are allocated.
inline constexpr std::uint64_t kMaxPicturePixels = doz::platform::posix::kMaxDibPixels;

// The largest image file read: room for the largest picture at 32 bits a
// pixel and generous headers.
inline constexpr std::uint64_t kMaxImageFileBytes = kMaxPicturePixels * 4 + (1u << 20);

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
    // Pixels that were not fully opaque and were composited on black.
    std::uint64_t translucentPixels = 0;
};

}  // namespace vuv2
