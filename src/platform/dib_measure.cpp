#include "platform/dib_measure.h"

#include "frame/little_endian.h"

#include <limits>

namespace doz::platform {
namespace {

using frame::LoadLe16;
using frame::LoadLe32;

constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kMasksSize = 12;  // red, green and blue, 32 bits each
// Larger than any header in use (V5 is 124 bytes); keeps the sums small.
constexpr std::uint32_t kLargestHeaderSize = 4096;

bool ValidBitCount(std::uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool CompressionFits(DibCompression compression, std::uint16_t bits) {
    switch (compression) {
        case DibCompression::kRgb: return true;
        case DibCompression::kRle8: return bits == 8;
        case DibCompression::kRle4: return bits == 4;
        case DibCompression::kBitfields: return bits == 16 || bits == 32;
    }
    return false;
}

}  // namespace

std::optional<DibMeasure> MeasureDib(const std::byte* header, std::size_t available) {
    if (available < 4) return std::nullopt;
    DibMeasure dib;
    dib.headerSize = LoadLe32(header);
    if (dib.headerSize > available || dib.headerSize > kLargestHeaderSize) return std::nullopt;

    std::uint32_t coloursUsed = 0;
    std::uint32_t imageSize = 0;
    if (dib.headerSize == kCoreHeaderSize) {
        dib.core = true;
        dib.width = LoadLe16(header + 4);
        dib.height = LoadLe16(header + 6);
        dib.bitCount = LoadLe16(header + 10);
        dib.colourEntrySize = 3;
        if (dib.bitCount > 8 && dib.bitCount != 24) return std::nullopt;
    } else if (dib.headerSize >= kInfoHeaderSize) {
        dib.width = std::int32_t(LoadLe32(header + 4));
        dib.height = std::int32_t(LoadLe32(header + 8));
        dib.bitCount = LoadLe16(header + 14);
        const std::uint32_t compression = LoadLe32(header + 16);
        if (compression > std::uint32_t(DibCompression::kBitfields)) return std::nullopt;
        dib.compression = DibCompression(compression);
        imageSize = LoadLe32(header + 20);
        coloursUsed = LoadLe32(header + 32);
        // A 40-byte header keeps its three bit-field masks after itself; the
        // larger ones hold them inside, so they must be long enough to.
        if (dib.compression == DibCompression::kBitfields) {
            if (dib.headerSize == kInfoHeaderSize) {
                dib.masksSize = kMasksSize;
            } else if (dib.headerSize < kInfoHeaderSize + kMasksSize) {
                return std::nullopt;
            }
        }
    } else {
        return std::nullopt;
    }
    if (!ValidBitCount(dib.bitCount) || !CompressionFits(dib.compression, dib.bitCount)) {
        return std::nullopt;
    }
    if (dib.width <= 0 || dib.height == 0 || dib.height == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    // Compressed bitmaps are stored bottom-up only.
    const bool compressed =
        dib.compression == DibCompression::kRle8 || dib.compression == DibCompression::kRle4;
    if (compressed && dib.height < 0) return std::nullopt;

    const std::uint32_t fullTable = dib.bitCount <= 8 ? (1u << dib.bitCount) : 0;
    if (dib.core) {
        dib.colourCount = fullTable;
    } else if (coloursUsed != 0) {
        // A short table names fewer colours than the bit count allows; a
        // longer one than that is cut, as the display never looks past it.
        if (fullTable != 0 && coloursUsed > fullTable) coloursUsed = fullTable;
        if (fullTable == 0 && coloursUsed > 256) return std::nullopt;
        dib.colourCount = coloursUsed;
    } else {
        dib.colourCount = fullTable;
    }
    dib.tableEnd = std::uint64_t(dib.headerSize) + dib.masksSize +
                   std::uint64_t(dib.colourCount) * dib.colourEntrySize;
    if (dib.tableEnd > available) return std::nullopt;

    if (compressed) {
        // The run-length decoder stops at the end of the stored size.
        if (imageSize == 0) return std::nullopt;
        dib.pixelBytes = imageSize;
    } else {
        const std::uint64_t rows = dib.height < 0 ? std::uint64_t(-std::int64_t(dib.height))
                                                  : std::uint64_t(dib.height);
        const std::uint64_t stride = (std::uint64_t(dib.width) * dib.bitCount + 31) / 32 * 4;
        // At most 2^33 bytes a row and 2^31 rows: the product fits in 64 bits.
        dib.pixelBytes = stride * rows;
    }
    return dib;
}

}  // namespace doz::platform
