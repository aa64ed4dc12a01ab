// Mixed float samples as 16-bit PCM: rounded, and clipped at full scale.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace doz::platform::posix::audio {

inline std::int16_t ToPcm16(float sample) {
    const float scaled = std::nearbyint(sample * 32768.0f);
    return std::int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace doz::platform::posix::audio
