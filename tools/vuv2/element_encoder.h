// The bytes of a bitmap element: an 8-bit BMP file (info header, bottom-up
// rows, BI_RGB, a colour table of the used colours) whose file header's size
// field gives the offset of the "WPAL" colour-use block that follows it:
// "WPAL", the entry count, and per colour red, green, blue, 0 and the number
// of pixels that show it, in colour-table order.
#pragma once

#include <cstddef>
#include <vector>

#include "indexed_picture.h"

namespace vuv2 {

std::vector<std::byte> EncodeBitmapElement(const IndexedPicture& picture);

}  // namespace vuv2
