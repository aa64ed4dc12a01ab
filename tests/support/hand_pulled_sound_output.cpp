#include "support/hand_pulled_sound_output.h"

#include <algorithm>

namespace doz::test {

HandPulledSoundOutput::HandPulledSoundOutput(bool hasDevice, std::uint32_t sampleRate,
                                             std::string soundFont)
    : hasDevice_(hasDevice), sampleRate_(sampleRate), soundFont_(std::move(soundFont)) {}

bool HandPulledSoundOutput::Attach(std::shared_ptr<platform::posix::audio::PcmSource> source) {
    if (!hasDevice_) return false;
    std::lock_guard lock(pullMutex_);
    sources_.push_back(std::move(source));
    return true;
}

void HandPulledSoundOutput::Detach(const platform::posix::audio::PcmSource& source) {
    std::lock_guard lock(pullMutex_);
    std::erase_if(sources_, [&](const auto& attached) { return attached.get() == &source; });
}

void HandPulledSoundOutput::NoteMidi(std::uint64_t frame, std::span<const std::uint8_t> message) {
    std::lock_guard lock(notedMutex_);
    noted_.push_back({frame, std::vector<std::uint8_t>(message.begin(), message.end())});
}

std::vector<float> HandPulledSoundOutput::Pull(std::size_t frames) {
    std::vector<float> mix(frames * 2, 0.0f);
    std::lock_guard lock(pullMutex_);
    for (const auto& source : sources_) source->MixInto(mix, sampleRate_);
    return mix;
}

std::size_t HandPulledSoundOutput::AttachedCount() {
    std::lock_guard lock(pullMutex_);
    return sources_.size();
}

std::vector<NotedMidi> HandPulledSoundOutput::Noted() {
    std::lock_guard lock(notedMutex_);
    return noted_;
}

}  // namespace doz::test
