// The engine's synthesizer: FluidSynth with one SoundFont.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/midi/midi_synth.h"

namespace doz::platform::posix::midi {

class FluidSynth final : public MidiSynth {
public:
    // nullptr when FluidSynth cannot start or load `soundFont`.
    static std::unique_ptr<MidiSynth> Create(std::uint32_t sampleRate, const std::string& soundFont);
    ~FluidSynth() override;

    void ShortMessage(std::span<const std::uint8_t> message) override;
    void LongMessage(std::span<const std::uint8_t> message) override;
    void Render(std::span<float> mix) override;
    void Reset() override;

private:
    struct Handles;
    explicit FluidSynth(std::unique_ptr<Handles> handles);

    std::unique_ptr<Handles> handles_;
    std::vector<float> scratch_;
};

}  // namespace doz::platform::posix::midi
