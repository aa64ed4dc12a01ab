// The RIFF WAVE element a sound is played from: "RIFF", its length, "WAVE",
// "fmt " with its format record, then "data" with the sample bytes, with
// nothing between the chunks.
#pragma once

#include <cstddef>
#include <span>

namespace doz::audio {

struct WaveElement {
    std::span<const std::byte> format;   // the format record (WAVEFORMATEX layout), as stored
    std::span<const std::byte> samples;  // the data chunk's D bytes
};

// The smallest format record taken: a PCM record (PCMWAVEFORMAT) is 16
// bytes, and the output device reads at least that much of it.
inline constexpr std::size_t kMinimumWaveFormatSize = 16;

// Finds the chunks of `element` (all of its bytes); raises the element's
// message, formatted with `name`, when they are not as above or would run
// past the element.
WaveElement ParseWaveElement(std::span<const std::byte> element, const char* name);

}  // namespace doz::audio
