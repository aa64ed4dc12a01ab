#include "support/recording_synth.h"

namespace doz::test {

void SynthLog::Add(SynthMessage message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
}

std::vector<SynthMessage> SynthLog::Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<SynthMessage> SynthLog::ShortMessages() {
    std::lock_guard lock(mutex_);
    std::vector<SynthMessage> shorts;
    for (const SynthMessage& message : messages_) {
        if (message.kind == SynthMessage::Kind::kShort) shorts.push_back(message);
    }
    return shorts;
}

void SynthLog::Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
}

void RecordingSynth::ShortMessage(std::span<const std::uint8_t> message) {
    log_->Add({SynthMessage::Kind::kShort, frames_, {message.begin(), message.end()}});
}

void RecordingSynth::LongMessage(std::span<const std::uint8_t> message) {
    log_->Add({SynthMessage::Kind::kLong, frames_, {message.begin(), message.end()}});
}

void RecordingSynth::Reset() { log_->Add({SynthMessage::Kind::kReset, frames_, {}}); }

platform::posix::midi::MidiSynthFactory RecordingSynth::Factory(std::shared_ptr<SynthLog> log) {
    return [log](std::uint32_t, const std::string&) -> std::unique_ptr<platform::posix::midi::MidiSynth> {
        return std::make_unique<RecordingSynth>(log);
    };
}

}  // namespace doz::test
