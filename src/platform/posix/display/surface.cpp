#include "platform/posix/display/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/posix/display/dib_decoder.h"

namespace doz::platform::posix {

std::size_t Surface::BytesPerPixel() const {
    switch (format) {
        case PixelFormat::kRgb24: return 3;
        case PixelFormat::kRgb32: return 4;
        default: return 1;
    }
}

std::uint32_t Surface::Get(std::int32_t x, std::int32_t y) const {
    const std::byte* p = Row(y) + std::size_t(x) * BytesPerPixel();
    switch (format) {
        case PixelFormat::kRgb24:
            return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
                   std::to_integer<std::uint32_t>(p[2]) << 16;
        case PixelFormat::kRgb32: {
            std::uint32_t value;
            std::memcpy(&value, p, 4);
            return value;
        }
        default: return std::to_integer<std::uint32_t>(p[0]);
    }
}

void Surface::Set(std::int32_t x, std::int32_t y, std::uint32_t value) {
    std::byte* p = Row(y) + std::size_t(x) * BytesPerPixel();
    switch (format) {
        case PixelFormat::kRgb24:
            p[0] = std::byte(value);
            p[1] = std::byte(value >> 8);
            p[2] = std::byte(value >> 16);
            break;
        case PixelFormat::kRgb32: std::memcpy(p, &value, 4); break;
        case PixelFormat::kMono: p[0] = std::byte(value & 1); break;
        case PixelFormat::kIndex8: p[0] = std::byte(value); break;
    }
}

Rgb Surface::ColourOf(std::uint32_t value) const {
    switch (format) {
        case PixelFormat::kRgb24:
        case PixelFormat::kRgb32: return value & 0xFFFFFF;
        case PixelFormat::kMono: return (value & 1) != 0 ? 0xFFFFFF : 0;
        case PixelFormat::kIndex8: return value < table.size() ? table[value] : 0;
    }
    return 0;
}

bool Surface::SameValuesAs(const Surface& other) const {
    if (format != other.format) return false;
    if (format != PixelFormat::kIndex8) return true;
    return systemIndices == other.systemIndices && (systemIndices || table == other.table);
}

std::optional<Surface> MakeUnfilledSurface(std::int32_t width, std::int32_t height, PixelFormat format) {
    if (width <= 0 || height <= 0 || std::uint64_t(width) * std::uint64_t(height) > kMaxDibPixels) {
        return std::nullopt;
    }
    Surface surface;
    surface.width = width;
    surface.height = height;
    surface.format = format;
    surface.stride = (std::size_t(width) * surface.BytesPerPixel() + 3) / 4 * 4;
    surface.bytes.resize(surface.stride * std::size_t(height));
    return surface;
}

std::optional<Surface> MakeSurface(std::int32_t width, std::int32_t height, PixelFormat format,
                                   bool bottomUp) {
    std::optional<Surface> surface = MakeUnfilledSurface(width, height, format);
    if (!surface) return std::nullopt;
    surface->bottomUp = bottomUp;
    std::fill(surface->bytes.begin(), surface->bytes.end(), std::byte{0});
    return surface;
}

}  // namespace doz::platform::posix
