// A source of sound that the process's sound output pulls: the wave output's
// voices and the MIDI stream engine.
#pragma once

#include <cstdint>
#include <span>

namespace doz::platform::posix::audio {

class PcmSource {
public:
    virtual ~PcmSource() = default;

    // Adds the next frames of this source to `mix`: interleaved stereo float
    // samples (left, right) at `sampleRate`, mix.size() / 2 frames. Runs on
    // the output's thread; the source's clock advances by exactly these
    // frames.
    virtual void MixInto(std::span<float> mix, std::uint32_t sampleRate) = 0;
};

}  // namespace doz::platform::posix::audio
