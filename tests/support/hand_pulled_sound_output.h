// A sound output that the test pulls by hand, frame count by frame count,
// and that keeps every MIDI message the engine reports with its frame.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/posix/audio/sound_output.h"

namespace doz::test {

struct NotedMidi {
    std::uint64_t frame = 0;
    std::vector<std::uint8_t> message;
};

class HandPulledSoundOutput final : public platform::posix::audio::SoundOutput {
public:
    explicit HandPulledSoundOutput(bool hasDevice = true, std::uint32_t sampleRate = 44100,
                                   std::string soundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2");

    bool HasDevice() const override { return hasDevice_; }
    std::uint32_t SampleRate() const override { return sampleRate_; }
    std::string SoundFontPath() const override { return soundFont_; }
    bool Attach(std::shared_ptr<platform::posix::audio::PcmSource> source) override;
    void Detach(const platform::posix::audio::PcmSource& source) override;
    void NoteMidi(std::uint64_t frame, std::span<const std::uint8_t> message) override;

    // Pulls `frames` frames from every attached source: their mix.
    std::vector<float> Pull(std::size_t frames);
    std::size_t AttachedCount();
    std::vector<NotedMidi> Noted();

private:
    bool hasDevice_;
    std::uint32_t sampleRate_;
    std::string soundFont_;
    std::mutex pullMutex_;  // held while pulling: Detach waits for a pull to end
    std::vector<std::shared_ptr<platform::posix::audio::PcmSource>> sources_;
    std::mutex notedMutex_;
    std::vector<NotedMidi> noted_;
};

}  // namespace doz::test
