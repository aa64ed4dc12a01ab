// One colour channel of a bit-field pixel, scaled to 8 bits.
#pragma once

#include <array>
#include <cstdint>

namespace doz::platform::posix {

// The channel's bits are (pixel & mask) shifted down to bit 0; their largest
// value maps to 255 and the others to the nearest step in between (a 5-bit
// channel's 3 becomes 25). A mask of 0 gives 0.
class ChannelScale {
public:
    explicit ChannelScale(std::uint32_t mask);

    std::uint32_t operator()(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel >> shift_) & top_;
        if (top_ < table_.size()) return table_[value];
        return Scale(value, top_);
    }

private:
    static std::uint32_t Scale(std::uint32_t value, std::uint32_t top) {
        return std::uint32_t((std::uint64_t(value) * 255 + top / 2) / top);
    }

    unsigned shift_ = 0;
    std::uint32_t top_ = 0;                  // the mask shifted down
    std::array<std::uint8_t, 256> table_{};  // for channels of up to 8 bits
};

}  // namespace doz::platform::posix
