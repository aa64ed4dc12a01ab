#include "platform/posix/display/channel_scale.h"

#include <bit>

namespace doz::platform::posix {

ChannelScale::ChannelScale(std::uint32_t mask) {
    if (mask == 0) return;  // top_ 0: every pixel gives table_[0], which is 0
    shift_ = unsigned(std::countr_zero(mask));
    top_ = mask >> shift_;
    if (top_ < table_.size()) {
        for (std::uint32_t value = 0; value <= top_; ++value) table_[value] = std::uint8_t(Scale(value, top_));
    }
}

}  // namespace doz::platform::posix
