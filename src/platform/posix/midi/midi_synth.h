// The synthesizer that the MIDI stream engine plays through.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace doz::platform::posix::midi {

class MidiSynth {
public:
    virtual ~MidiSynth() = default;

    // A channel or system message: status byte, then its data bytes.
    virtual void ShortMessage(std::span<const std::uint8_t> message) = 0;
    // A long message as the stream holds it (system exclusive: F0 ... F7).
    virtual void LongMessage(std::span<const std::uint8_t> message) = 0;
    // Adds the next mix.size() / 2 frames of interleaved stereo.
    virtual void Render(std::span<float> mix) = 0;
    // Back to the state of a newly made synthesizer, every voice silent.
    virtual void Reset() = 0;
};

// Makes a synthesizer for a sample rate and a SoundFont; nullptr when it
// cannot (no such SoundFont).
using MidiSynthFactory =
    std::function<std::unique_ptr<MidiSynth>(std::uint32_t sampleRate, const std::string& soundFont)>;

}  // namespace doz::platform::posix::midi
