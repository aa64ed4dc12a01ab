// The sources attached to one output, pulled and summed into its buffer.
//
// Mix holds the mixer's lock while it pulls, so Detach, which takes the same
// lock, returns only once the output's thread has left the source and will
// not enter it again. A source may attach or detach sources (itself too)
// from inside its MixInto: the mixer sees that the call comes from its own
// pulling thread and only marks the change, which takes effect at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/posix/audio/paced_source.h"
#include "platform/posix/audio/pcm_source.h"

namespace doz::platform::posix::audio {

class Mixer {
public:
    // `wake` is handed to every paced source attached (PacedSource::SetWakeup).
    explicit Mixer(std::function<void()> wake = {});
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // False for a null source or one that is attached already.
    bool Attach(std::shared_ptr<PcmSource> source);
    void Detach(const PcmSource& source);
    bool Empty() const;

    // Fills `mix` (interleaved stereo) with the sum of every source.
    void Mix(std::span<float> mix, std::uint32_t sampleRate);
    // The least FramesReady of the paced sources; kUnlimitedFrames without any.
    std::uint64_t FramesReady(std::uint32_t sampleRate);
    // Mixes as many frames into the front of `mix` as every paced source can
    // give (FramesReady), at most all of it, and returns how many: 0 when no
    // source is attached. One step, so that no source can go between the
    // question and the pull.
    std::size_t MixReady(std::span<float> mix, std::uint32_t sampleRate);

private:
    struct Entry {
        std::shared_ptr<PcmSource> source;
        PacedSource* paced;
        bool detached;
    };
    bool OnPullingThread() const;
    void DropDetached();
    // Call with the lock held.
    std::uint64_t FramesReadyLocked(std::uint32_t sampleRate);
    void MixLocked(std::span<float> mix, std::uint32_t sampleRate);

    std::function<void()> wake_;
    mutable std::mutex mutex_;  // held for the whole of Mix
    std::vector<Entry> entries_;
    std::atomic<std::thread::id> pullingThread_{};
};

}  // namespace doz::platform::posix::audio
