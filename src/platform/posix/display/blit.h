// Moves a rectangle of pixels from one surface to another through a raster
// operation, clipped to both surfaces.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/posix/display/raster_op.h"
#include "platform/posix/display/surface.h"

namespace doz::platform::posix {

struct BlitArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t sourceX = 0;
    std::int32_t sourceY = 0;
};

// Cuts the area to the destination and (when there is one) to the source:
// the parts that lie outside either are not drawn. False when nothing is
// left. A negative width or height reaches back from the point, in the
// destination and the source alike (no mirroring): width -3 at x 10 is x 7-9.
bool ClipBlit(BlitArea& area, const Surface& destination, const Surface* source);

// A source value as a destination value.
using ValueConverter = std::function<std::uint32_t(std::uint32_t)>;

// Draws a clipped area. `convert` turns source values into destination
// values; it is not called when both surfaces' values mean the same colours.
// The source and destination may be the same surface, overlapping.
void Blit(Surface& destination, const Surface* source, const BlitArea& area, RasterOp op,
          const ValueConverter& convert);

}  // namespace doz::platform::posix
