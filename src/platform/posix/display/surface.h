// The pixels of a device bitmap, a DIB section or a window: rows of pixel
// values in one of four forms. Values are what raster operations combine;
// colours come from them through the surface's table or the system palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "platform/posix/display/colour.h"

namespace doz::platform::posix {

enum class PixelFormat : std::uint8_t {
    kMono,    // one byte a pixel, 0 (black) or 1 (white)
    kIndex8,  // one byte a pixel: an index into `table`, or a system palette entry
    kRgb24,   // three bytes: blue, green, red
    kRgb32,   // four bytes: blue, green, red, unused; the value is 0xXXRRGGBB
};

// An allocator whose value-less construction leaves the bytes as they are,
// so that a surface about to be written whole is not zero-filled first.
template <typename T>
struct UnfilledAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <typename U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using SurfaceBytes = std::vector<std::byte, UnfilledAllocator<std::byte>>;

struct Surface {
    std::int32_t width = 0;
    std::int32_t height = 0;
    PixelFormat format = PixelFormat::kRgb32;
    bool systemIndices = false;  // kIndex8 values are system palette entries
    bool bottomUp = false;       // the first stored row is the bottom one
    std::size_t stride = 0;      // bytes a stored row, a multiple of 4
    SurfaceBytes bytes;
    std::vector<Rgb> table;      // the colours of kIndex8 (not system) and kMono values

    std::size_t BytesPerPixel() const;
    // Row `y` counted from the top.
    std::byte* Row(std::int32_t y) { return bytes.data() + RowOffset(y); }
    const std::byte* Row(std::int32_t y) const { return bytes.data() + RowOffset(y); }
    std::uint32_t Get(std::int32_t x, std::int32_t y) const;
    void Set(std::int32_t x, std::int32_t y, std::uint32_t value);
    // The colour of a value that is not a system palette entry.
    Rgb ColourOf(std::uint32_t value) const;
    // True when values of the two surfaces mean the same colours.
    bool SameValuesAs(const Surface& other) const;

private:
    std::size_t RowOffset(std::int32_t y) const {
        return std::size_t(bottomUp ? height - 1 - y : y) * stride;
    }
};

// A zero-filled surface; nullopt for an empty or too large one (more pixels
// than a decoded DIB may have).
std::optional<Surface> MakeSurface(std::int32_t width, std::int32_t height, PixelFormat format,
                                   bool bottomUp = false);
// The same with its bytes left unset: for a caller that writes every byte of
// every row (row padding included) before anything reads them.
std::optional<Surface> MakeUnfilledSurface(std::int32_t width, std::int32_t height, PixelFormat format);

}  // namespace doz::platform::posix
