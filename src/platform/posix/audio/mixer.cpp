#include "platform/posix/audio/mixer.h"

#include <algorithm>

namespace doz::platform::posix::audio {

Mixer::Mixer(std::function<void()> wake) : wake_(std::move(wake)) {}

bool Mixer::OnPullingThread() const {
    return pullingThread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

bool Mixer::Attach(std::shared_ptr<PcmSource> source) {
    if (!source) return false;
    auto* paced = dynamic_cast<PacedSource*>(source.get());
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    if (!OnPullingThread()) lock.lock();
    const bool present = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.source == source && !entry.detached;
    });
    if (present) return false;
    if (paced != nullptr && wake_) paced->SetWakeup(wake_);
    entries_.push_back(Entry{std::move(source), paced, false});
    return true;
}

void Mixer::Detach(const PcmSource& source) {
    // On the pulling thread the lock is Mix's own: mark, Mix drops it after
    // the pull. Elsewhere the lock waits for a pull under way to end.
    if (OnPullingThread()) {
        for (Entry& entry : entries_) {
            if (entry.source.get() == &source) entry.detached = true;
        }
        return;
    }
    std::shared_ptr<PcmSource> last;  // released after the lock
    std::lock_guard lock(mutex_);
    for (Entry& entry : entries_) {
        if (entry.source.get() == &source) {
            entry.detached = true;
            last = entry.source;
        }
    }
    DropDetached();
}

bool Mixer::Empty() const {
    std::lock_guard lock(mutex_);
    return std::none_of(entries_.begin(), entries_.end(),
                        [](const Entry& entry) { return !entry.detached; });
}

void Mixer::DropDetached() {
    std::erase_if(entries_, [](const Entry& entry) { return entry.detached; });
}

void Mixer::Mix(std::span<float> mix, std::uint32_t sampleRate) {
    std::lock_guard lock(mutex_);
    MixLocked(mix, sampleRate);
}

void Mixer::MixLocked(std::span<float> mix, std::uint32_t sampleRate) {
    std::fill(mix.begin(), mix.end(), 0.0f);
    pullingThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // By index: a source may attach another from inside its pull.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].detached) continue;
        const std::shared_ptr<PcmSource> source = entries_[i].source;
        source->MixInto(mix, sampleRate);
    }
    pullingThread_.store(std::thread::id{}, std::memory_order_relaxed);
    DropDetached();
}

std::uint64_t Mixer::FramesReady(std::uint32_t sampleRate) {
    std::lock_guard lock(mutex_);
    return FramesReadyLocked(sampleRate);
}

std::uint64_t Mixer::FramesReadyLocked(std::uint32_t sampleRate) {
    std::uint64_t ready = kUnlimitedFrames;
    for (const Entry& entry : entries_) {
        if (entry.detached || entry.paced == nullptr) continue;
        ready = std::min(ready, entry.paced->FramesReady(sampleRate));
    }
    return ready;
}

std::size_t Mixer::MixReady(std::span<float> mix, std::uint32_t sampleRate) {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return 0;
    const auto frames = std::size_t(std::min<std::uint64_t>(FramesReadyLocked(sampleRate), mix.size() / 2));
    if (frames > 0) MixLocked(mix.first(frames * 2), sampleRate);
    return frames;
}

}  // namespace doz::platform::posix::audio
