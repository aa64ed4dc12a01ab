// PNG files as pictures (libpng).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "picture.h"

namespace vuv2 {

// Whether `bytes` start with the PNG signature.
bool LooksLikePng(std::span<const std::byte> bytes);

// Decodes any PNG (grey, palette, RGB, with or without alpha, 1-16 bits) to
// 8-bit RGB. Pixels that are not fully opaque are composited on black and
// counted. ToolError naming `name` when the file is no PNG libpng can read or
// has more than kMaxPicturePixels pixels.
Picture DecodePng(std::span<const std::byte> bytes, const std::string& name);

// The PNG file (8-bit RGB) of `picture`; ToolError when libpng fails.
std::vector<std::byte> EncodePng(const Picture& picture);

}  // namespace vuv2
