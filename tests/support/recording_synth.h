// A synthesizer that renders silence and keeps every message it is given
// with the frame it rendered up to at that moment: the exact frame at which
// the message takes effect.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/posix/midi/midi_synth.h"

namespace doz::test {

struct SynthMessage {
    enum class Kind { kShort, kLong, kReset };
    Kind kind = Kind::kShort;
    std::uint64_t frame = 0;
    std::vector<std::uint8_t> bytes;
};

// What a RecordingSynth saw; shared with the test, which outlives nothing.
class SynthLog {
public:
    void Add(SynthMessage message);
    std::vector<SynthMessage> Messages();
    // The short messages only.
    std::vector<SynthMessage> ShortMessages();
    void Clear();

private:
    std::mutex mutex_;
    std::vector<SynthMessage> messages_;
};

class RecordingSynth final : public platform::posix::midi::MidiSynth {
public:
    explicit RecordingSynth(std::shared_ptr<SynthLog> log) : log_(std::move(log)) {}

    void ShortMessage(std::span<const std::uint8_t> message) override;
    void LongMessage(std::span<const std::uint8_t> message) override;
    void Render(std::span<float> mix) override { frames_ += mix.size() / 2; }
    void Reset() override;

    // A factory for the engine that makes synthesizers writing to `log`.
    static platform::posix::midi::MidiSynthFactory Factory(std::shared_ptr<SynthLog> log);

private:
    std::shared_ptr<SynthLog> log_;
    std::uint64_t frames_ = 0;
};

}  // namespace doz::test
