#include "platform/posix/display/blit.h"

#include <cstring>
#include <vector>

namespace doz::platform::posix {

bool ClipBlit(BlitArea& area, const Surface& destination, const Surface* source) {
    std::int64_t x = area.x, y = area.y, w = area.width, h = area.height;
    std::int64_t sx = area.sourceX, sy = area.sourceY;
    // A negative extent reaches back from the point, in both surfaces alike.
    if (w < 0) {
        x += w;
        sx += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        sy += h;
        h = -h;
    }
    const auto cut = [](std::int64_t& at, std::int64_t& other, std::int64_t& extent, std::int64_t limit) {
        if (at < 0) {
            other -= at;
            extent += at;
            at = 0;
        }
        if (at + extent > limit) extent = limit - at;
    };
    cut(x, sx, w, destination.width);
    cut(y, sy, h, destination.height);
    if (source != nullptr) {
        cut(sx, x, w, source->width);
        cut(sy, y, h, source->height);
    }
    if (w <= 0 || h <= 0) return false;
    area = {std::int32_t(x), std::int32_t(y), std::int32_t(w), std::int32_t(h), std::int32_t(sx),
            std::int32_t(sy)};
    return true;
}

void Blit(Surface& destination, const Surface* source, const BlitArea& area, RasterOp op,
          const ValueConverter& convert) {
    const bool same = source == nullptr || destination.SameValuesAs(*source);
    // Rows go bottom to top when the destination lies below its source in
    // the same surface, so that no source row is overwritten before it is read.
    const bool upwards = source == &destination && area.y > area.sourceY;
    if (op.IsSourceCopy() && same) {
        const std::size_t bpp = destination.BytesPerPixel();
        for (std::int32_t i = 0; i < area.height; ++i) {
            const std::int32_t row = upwards ? area.height - 1 - i : i;
            std::memmove(destination.Row(area.y + row) + std::size_t(area.x) * bpp,
                         source->Row(area.sourceY + row) + std::size_t(area.sourceX) * bpp,
                         std::size_t(area.width) * bpp);
        }
        return;
    }
    std::vector<std::uint32_t> sourceRow(std::size_t(area.width));
    for (std::int32_t i = 0; i < area.height; ++i) {
        const std::int32_t row = upwards ? area.height - 1 - i : i;
        if (source != nullptr) {
            for (std::int32_t c = 0; c < area.width; ++c) {
                const std::uint32_t value = source->Get(area.sourceX + c, area.sourceY + row);
                sourceRow[std::size_t(c)] = same ? value : convert(value);
            }
        }
        for (std::int32_t c = 0; c < area.width; ++c) {
            const std::uint32_t d = destination.Get(area.x + c, area.y + row);
            destination.Set(area.x + c, area.y + row, op.Apply(sourceRow[std::size_t(c)], d));
        }
    }
}

}  // namespace doz::platform::posix
