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

    // A synthesizer that renders in blocks takes a message in at the start
    // of its next block: the block's length in frames (1: at once), and how
    // many frames of the current block it has rendered.
    virtual std::uint32_t BlockFrames() const { return 1; }
    virtual std::uint32_t BlockPhase() const { return 0; }
};

// Makes a synthesizer for a sample rate and a SoundFont; nullptr when it
// cannot (no such SoundFont).
using MidiSynthFactory =
    std::function<std::unique_ptr<MidiSynth>(std::uint32_t sampleRate, const std::string& soundFont)>;

}  // namespace doz::platform::posix::midi
