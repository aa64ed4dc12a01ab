// The baseline of the MIDI benchmarks: FluidSynth fed a piece's messages at
// their frames by hand, rendering in pieces split at those frames as the
// library's stream engine does.
#pragma once

#include <fluidsynth.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace doz::bench {

// A channel message and the frame at which it is due.
struct DueMessage {
    std::uint64_t frame;
    std::uint8_t bytes[3];
};

class FluidSynthByHand {
public:
    FluidSynthByHand(std::uint32_t sampleRate, const char* soundFont);
    FluidSynthByHand(const FluidSynthByHand&) = delete;
    FluidSynthByHand& operator=(const FluidSynthByHand&) = delete;
    ~FluidSynthByHand();

    // Back to the start of a piece: the synthesizer reset, no message sent.
    void Rewind();
    // Renders the frames of `mix` (interleaved stereo) that start at frame
    // `first`, sending each message of `messages` as its frame comes.
    void Render(std::span<float> mix, std::uint64_t first, const std::vector<DueMessage>& messages);

private:
    void Send(const std::uint8_t* message);

    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    std::size_t next_ = 0;
};

}  // namespace doz::bench
