// Decodes BI_RLE8 and BI_RLE4 run-length data into colour-table indices.
//
// Broken data is decoded as far as it is valid and no further, never read
// past its end:
// - pixels that the data never reaches keep the index already there (0);
// - a run, or absolute pixels, that would pass the end of a row are cut
//   there: they do not wrap to the next row, and the data goes on with the
//   command after them;
// - a delta to the right of the row's end leaves the position at the end, so
//   that what follows on that row is cut; a delta or end of line that
//   leaves the picture above its top row ends the decoding;
// - data that stops inside a command (a run without its value, a delta
//   without its offsets, absolute pixels or their padding byte cut off) ends
//   the decoding after the pixels that are there;
// - data that stops without an end-of-bitmap code ends the decoding too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace doz::platform::posix {

enum class RleKind { kRle8, kRle4 };

// `indices` holds `width * height` indices, top row first; the data's first
// row is the bottom one.
void DecodeRle(std::span<const std::byte> data, RleKind kind, std::int32_t width, std::int32_t height,
               std::span<std::uint8_t> indices);

}  // namespace doz::platform::posix
