// Turns a device-independent bitmap into pixels, for the display layer's
// CreateDIBitmap, SetDIBitsToDevice and CreateDIBSection.
//
// A DIB comes as two byte ranges: the BITMAPINFO (header, bit-field masks,
// colour table) and the pixel bits. Every size the header implies is checked
// against those ranges before anything is read; a DIB whose header, table or
// bits do not fit is refused (nullopt), never read past.
//
// Forms: core (12-byte), info (40), V4 (108) and V5 (124) headers; 1, 4, 8,
// 16, 24 and 32 bits a pixel; BI_RGB, BI_RLE8, BI_RLE4 and BI_BITFIELDS;
// bottom-up and top-down rows.
//
// Where the format leaves the picture open, the decoder decides:
// - Pixels that run-length data leaves unwritten (skipped by a delta or an
//   early end of line or bitmap, or left when the data stops short) hold
//   colour-table index 0, as in a bitmap that starts zero-filled, and so
//   show table entry 0; nothing of what a device showed before comes
//   through. The description of BI_RLE8 and BI_RLE4 says only where the next
//   pixel goes, not what the skipped ones hold.
// - An index past a short colour table shows black, as if the table went on
//   with zero-filled entries up to the size the bit count allows.
// - 16 and 32-bit channels of other than 8 bits are scaled to the nearest
//   8-bit value: a 5-bit 31 gives 255 and a 5-bit 3 gives 25.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace doz::platform::posix {

// The most pixels a decoded picture may have (64 MiB of RGB output); larger
// DIBs are refused rather than allocated.
inline constexpr std::uint64_t kMaxDibPixels = std::uint64_t(1) << 24;

// Pixels as 0x00RRGGBB, top row first, `width` to a row.
struct RgbImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels;
};

// A palettized DIB (1, 4 or 8 bits): each pixel's colour-table index, top row
// first, and the colour table as stored, converted to 0x00RRGGBB. The table
// may be shorter than the bit count allows; indices are kept as stored.
struct IndexedImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint32_t> colours;
};

// Any DIB of the forms above, as RGB.
std::optional<RgbImage> DecodeDib(std::span<const std::byte> info, std::span<const std::byte> bits);

// A DIB of 1, 4 or 8 bits as indices and table; nullopt for deeper DIBs too.
std::optional<IndexedImage> DecodeDibIndices(std::span<const std::byte> info,
                                             std::span<const std::byte> bits);

// Looks each index up in the table; an index past the table shows black.
RgbImage ExpandIndices(const IndexedImage& image);

}  // namespace doz::platform::posix
