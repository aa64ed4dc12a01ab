// BMP files as pictures, through the library's DIB decoder.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "picture.h"

namespace vuv2 {

// Whether `bytes` start with "BM".
bool LooksLikeBmp(std::span<const std::byte> bytes);

// Decodes a BMP file of any form the DIB decoder reads. ToolError naming
// `name` when it cannot, or when the picture is empty or has more than
// kMaxPicturePixels pixels.
Picture DecodeBmp(std::span<const std::byte> bytes, const std::string& name);

}  // namespace vuv2
