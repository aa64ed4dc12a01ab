// The PCM formats the native wave output plays: WAVE_FORMAT_PCM at any rate
// from 1 to kMaxPcmRate Hz, 8 or 16 bits, mono or stereo, with the block
// alignment those give. Anything else is WAVERR_BADFORMAT, as a Windows
// driver refuses a format it cannot play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace doz::platform::posix::audio {

inline constexpr std::uint32_t kMaxPcmRate = 384000;

struct PcmFormat {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0;
};

// The first 16 bytes of a WAVEFORMATEX (PCMWAVEFORMAT); `format` must hold them.
std::optional<PcmFormat> ReadPcmFormat(std::span<const std::byte> format);

}  // namespace doz::platform::posix::audio
