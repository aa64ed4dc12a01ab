#include "platform/posix/display/colour.h"

namespace doz::platform::posix {

std::uint32_t SquaredDistance(Rgb a, Rgb b) {
    std::uint32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        sum += std::uint32_t(d * d);
    }
    return sum;
}

std::uint32_t NearestColour(std::span<const Rgb> colours, Rgb colour) {
    std::uint32_t best = 0;
    std::uint32_t bestDistance = UINT32_MAX;
    for (std::uint32_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t d = SquaredDistance(colours[i], colour);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0) break;
        }
    }
    return best;
}

}  // namespace doz::platform::posix
