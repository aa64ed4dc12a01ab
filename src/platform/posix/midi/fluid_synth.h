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
    std::uint32_t BlockFrames() const override { return kBlockFrames; }
    std::uint32_t BlockPhase() const override { return std::uint32_t(rendered_ % kBlockFrames); }

private:
    struct Handles;
    explicit FluidSynth(std::unique_ptr<Handles> handles);

    // FluidSynth's block (FLUID_BUFSIZE): its first block starts at the
    // first frame it renders.
    static constexpr std::uint32_t kBlockFrames = 64;

    std::unique_ptr<Handles> handles_;
    std::uint64_t rendered_ = 0;
    std::vector<float> scratch_;
};

}  // namespace doz::platform::posix::midi
