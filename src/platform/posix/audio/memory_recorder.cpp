#include "platform/posix/audio/memory_recorder.h"

namespace doz::platform::posix::audio {

MemoryRecorder::MemoryRecorder(std::uint32_t sampleRate, bool render) : RenderedOutput(sampleRate) {
    if (render) StartRendering();
}

MemoryRecorder::~MemoryRecorder() { StopRendering(); }

void MemoryRecorder::NoteMidi(std::uint64_t frame, std::span<const std::uint8_t> message) {
    std::lock_guard lock(mutex_);
    midi_.push_back(RecordedMidi{frame, {message.begin(), message.end()}});
}

bool MemoryRecorder::Finish() {
    StopRendering();
    return true;
}

std::vector<float> MemoryRecorder::Samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

std::vector<RecordedMidi> MemoryRecorder::Midi() const {
    std::lock_guard lock(mutex_);
    return midi_;
}

void MemoryRecorder::Consume(std::span<const float> samples) {
    std::lock_guard lock(mutex_);
    samples_.insert(samples_.end(), samples.begin(), samples.end());
}

}  // namespace doz::platform::posix::audio
