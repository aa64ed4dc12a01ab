#include "platform/posix/display/dib_to_device.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/dib_measure.h"
#include "platform/posix/display/dib_decoder.h"

namespace doz::platform::posix {
namespace {

Surface RgbSurface(const RgbImage& image) {
    Surface surface = *MakeSurface(image.width, image.height, PixelFormat::kRgb32);
    // 0x00RRGGBB as little-endian bytes is blue, green, red, 0: the rows copy as they are.
    for (std::int32_t y = 0; y < image.height; ++y) {
        std::memcpy(surface.Row(y), image.pixels.data() + std::size_t(y) * std::size_t(image.width),
                    std::size_t(image.width) * 4);
    }
    return surface;
}

Surface IndexSurface(std::int32_t width, std::int32_t height) {
    Surface surface = *MakeSurface(width, height, PixelFormat::kIndex8);
    surface.systemIndices = true;
    return surface;
}

// The colour-table entry `i` of a measured DIB as 0x00RRGGBB; black past the
// stored table.
Rgb TableColour(const DibMeasure& dib, std::span<const std::byte> info, std::uint32_t i) {
    if (i >= dib.colourCount) return 0;
    const std::byte* entry = info.data() + dib.headerSize + dib.masksSize + std::size_t(i) * dib.colourEntrySize;
    return std::to_integer<Rgb>(entry[2]) << 16 | std::to_integer<Rgb>(entry[1]) << 8 | std::to_integer<Rgb>(entry[0]);
}

// Uncompressed 8-bit DIBs, the common case, go row by row from the stored
// bits through a 256-entry table of display values straight into the
// surface: no decoded picture in between, no per-pixel conversion call.
// nullopt when the DIB is of another kind (or does not fit its bits: the
// decoder then refuses it as well).
template <typename Value>
std::optional<Surface> Direct8(const DibMeasure& dib, std::span<const std::byte> bits,
                               const std::array<Value, 256>& lookup, PixelFormat format) {
    const std::int32_t rows = dib.height < 0 ? -dib.height : dib.height;
    const std::size_t stride = (std::size_t(dib.width) + 3) / 4 * 4;
    if (dib.pixelBytes > bits.size() || std::uint64_t(stride) * std::uint64_t(rows) > bits.size()) return std::nullopt;
    std::optional<Surface> surface = MakeUnfilledSurface(dib.width, rows, format);
    if (!surface) return std::nullopt;
    const std::size_t width = std::size_t(dib.width);
    const std::size_t used = width * sizeof(Value);
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::int32_t stored = dib.height < 0 ? y : rows - 1 - y;
        const auto* from = reinterpret_cast<const std::uint8_t*>(bits.data()) + std::size_t(stored) * stride;
        std::byte* to = surface->Row(y);
        std::size_t x = 0;
        // Four at a time: the look-ups are independent and the stores merge.
        for (; x + 4 <= width; x += 4) {
            const std::array<Value, 4> four = {lookup[from[x]], lookup[from[x + 1]], lookup[from[x + 2]],
                                               lookup[from[x + 3]]};
            std::memcpy(to + x * sizeof(Value), four.data(), sizeof four);
        }
        for (; x < width; ++x) std::memcpy(to + x * sizeof(Value), &lookup[from[x]], sizeof(Value));
        std::memset(to + used, 0, surface->stride - used);  // the row's padding
    }
    return surface;
}

bool Uncompressed8(const std::optional<DibMeasure>& dib) {
    return dib && dib->bitCount == 8 && dib->compression == DibCompression::kRgb;
}

}  // namespace

std::optional<Surface> DibToDevice(std::span<const std::byte> info, std::span<const std::byte> bits,
                                   const IndexOfColour& toIndex) {
    if (const std::optional<DibMeasure> dib = MeasureDib(info.data(), info.size()); Uncompressed8(dib)) {
        if (!toIndex) {
            std::array<std::uint32_t, 256> lookup{};
            for (std::uint32_t i = 0; i < lookup.size(); ++i) lookup[i] = TableColour(*dib, info, i);
            return Direct8(*dib, bits, lookup, PixelFormat::kRgb32);
        }
        std::array<std::uint8_t, 256> lookup{};
        for (std::uint32_t i = 0; i < lookup.size(); ++i) lookup[i] = toIndex(TableColour(*dib, info, i));
        std::optional<Surface> surface = Direct8(*dib, bits, lookup, PixelFormat::kIndex8);
        if (surface) surface->systemIndices = true;
        return surface;
    }
    if (!toIndex) {
        // A palettized DIB goes through its colour table straight into the
        // surface, with no full-size picture in between.
        if (const std::optional<IndexedImage> indexed = DecodeDibIndices(info, bits)) {
            std::array<Rgb, 256> lookup{};  // indices past the table show black
            std::copy_n(indexed->colours.begin(), std::min(indexed->colours.size(), lookup.size()),
                        lookup.begin());
            Surface surface = *MakeSurface(indexed->width, indexed->height, PixelFormat::kRgb32);
            for (std::int32_t y = 0; y < indexed->height; ++y) {
                const std::uint8_t* from = indexed->indices.data() + std::size_t(y) * std::size_t(indexed->width);
                std::byte* to = surface.Row(y);
                for (std::int32_t x = 0; x < indexed->width; ++x) {
                    std::memcpy(to + 4 * std::size_t(x), &lookup[from[x]], 4);
                }
            }
            return surface;
        }
        const std::optional<RgbImage> image = DecodeDib(info, bits);
        if (!image) return std::nullopt;
        return RgbSurface(*image);
    }
    if (const std::optional<IndexedImage> indexed = DecodeDibIndices(info, bits)) {
        // Indices past the table show black, as the decoder shows them.
        std::array<std::uint8_t, 256> lookup{};
        for (std::size_t i = 0; i < lookup.size(); ++i) {
            lookup[i] = toIndex(i < indexed->colours.size() ? indexed->colours[i] : 0);
        }
        Surface surface = IndexSurface(indexed->width, indexed->height);
        for (std::int32_t y = 0; y < indexed->height; ++y) {
            const std::uint8_t* from = indexed->indices.data() + std::size_t(y) * std::size_t(indexed->width);
            std::byte* to = surface.Row(y);
            for (std::int32_t x = 0; x < indexed->width; ++x) to[x] = std::byte(lookup[from[x]]);
        }
        return surface;
    }
    const std::optional<RgbImage> image = DecodeDib(info, bits);
    if (!image) return std::nullopt;
    Surface surface = IndexSurface(image->width, image->height);
    std::unordered_map<Rgb, std::uint8_t> known;
    for (std::int32_t y = 0; y < image->height; ++y) {
        const Rgb* from = image->pixels.data() + std::size_t(y) * std::size_t(image->width);
        std::byte* to = surface.Row(y);
        for (std::int32_t x = 0; x < image->width; ++x) {
            auto [it, added] = known.try_emplace(from[x], 0);
            if (added) it->second = toIndex(from[x]);
            to[x] = std::byte(it->second);
        }
    }
    return surface;
}

std::optional<std::vector<std::byte>> InfoForRows(std::span<const std::byte> info, std::int32_t rows) {
    const std::optional<DibMeasure> dib = MeasureDib(info.data(), info.size());
    if (!dib || (dib->compression != DibCompression::kRgb && dib->compression != DibCompression::kBitfields)) {
        return std::nullopt;
    }
    std::vector<std::byte> copy(info.begin(), info.end());
    const std::int32_t height = dib->height < 0 ? -rows : rows;
    if (dib->core) {
        const auto value = std::uint16_t(height);
        std::memcpy(copy.data() + 6, &value, 2);
    } else {
        std::memcpy(copy.data() + 8, &height, 4);
        const std::uint32_t noSize = 0;
        std::memcpy(copy.data() + 20, &noSize, 4);
    }
    return copy;
}

}  // namespace doz::platform::posix
