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

}  // namespace

std::optional<Surface> DibToDevice(std::span<const std::byte> info, std::span<const std::byte> bits,
                                   const IndexOfColour& toIndex) {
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
