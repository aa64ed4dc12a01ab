// The in-memory recorder, for tests: keeps every mixed sample and every MIDI
// message the engine noted, with its frame.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/posix/audio/rendered_output.h"

namespace doz::platform::posix::audio {

struct RecordedMidi {
    std::uint64_t frame;
    std::vector<std::uint8_t> message;
    bool operator==(const RecordedMidi&) const = default;
};

class MemoryRecorder final : public RenderedOutput {
public:
    // With `render` the output's thread pulls (see RenderedOutput); without,
    // only Pump does.
    explicit MemoryRecorder(std::uint32_t sampleRate = kDefaultSampleRate, bool render = false);
    ~MemoryRecorder() override;

    void NoteMidi(std::uint64_t frame, std::span<const std::uint8_t> message) override;
    bool Finish() override;

    // Interleaved stereo samples, as mixed.
    std::vector<float> Samples() const;
    std::vector<RecordedMidi> Midi() const;

private:
    void Consume(std::span<const float> samples) override;

    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::vector<RecordedMidi> midi_;
};

}  // namespace doz::platform::posix::audio
