// Where the parts of a bitmap element lie: a BMP file (file header, info
// header with its colour table, pixel bits) followed, at the offset the file
// header's size field gives, by a "WPAL" colour-use block. Every part is
// measured against the element's size before anything reads it, so that
// neither the library nor the display ever reads past the element.
#pragma once

#include <cstddef>
#include <cstdint>

namespace doz::dib {

inline constexpr std::size_t kFileHeaderSize = 14;

struct BitmapElementLayout {
    std::uint32_t infoLength = 0;        // info header, masks and colour table, from offset 14
    std::uint32_t bitsOffset = 0;        // the pixel bits, from the element's start
    std::uint32_t bitsLength = 0;        // the pixel bytes the header asks for
    std::int32_t width = 0;              // as stored at offset 18
    std::int32_t height = 0;             // as stored at offset 22
    std::uint32_t colourTableOffset = 0; // the first colour-use entry
    std::int32_t colourCount = 0;        // as stored; 0 or less means none
};

// Measures `element` (`size` bytes) and raises through ThrowError, naming
// the image by `name`, when it is not a bitmap element or any part of it
// would lie past its end.
BitmapElementLayout MeasureBitmapElement(const char* name, const std::byte* element,
                                         std::uint32_t size);

}  // namespace doz::dib
