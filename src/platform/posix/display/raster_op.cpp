#include "platform/posix/display/raster_op.h"

namespace doz::platform::posix {

std::optional<RasterOp> RasterOp::FromCode(std::uint32_t rop) {
    const auto table = std::uint8_t(rop >> 16);
    if ((table >> 4) != (table & 0xF)) return std::nullopt;
    return RasterOp(std::uint8_t(table & 0xF));
}

}  // namespace doz::platform::posix
