// One open wave output device: the blocks written to it, played in order
// and converted to the output's rate (linear interpolation; at the same
// rate each sample passes unchanged). It is the source the sound output
// pulls. Every block it hands back (played, or returned by Reset) gets
// WHDR_DONE set and WHDR_INQUEUE cleared, and is then passed to `done`,
// under the voice's lock, so that the notices keep the order of the writes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/posix/audio/paced_source.h"
#include "platform/posix/audio/pcm_format.h"
#include "platform/posix/audio/pcm_source.h"
#include "platform/wave_output.h"

namespace doz::platform::posix::audio {

class WaveVoice final : public PcmSource, public PacedSource {
public:
    using DoneNotice = std::function<void(WaveHeader*)>;
    WaveVoice(PcmFormat format, DoneNotice done);

    // Queues a prepared block (the caller checked its flags): WHDR_DONE
    // cleared, WHDR_INQUEUE set.
    void Write(WaveHeader* header);
    void Pause();
    void Restart();
    // Hands every queued block back, in order, and starts again from nothing.
    void Reset();
    bool HasQueued() const;
    // Whether `header` is in this voice's queue.
    bool IsQueued(const WaveHeader* header) const;

    void MixInto(std::span<float> mix, std::uint32_t sampleRate) override;
    std::uint64_t FramesReady(std::uint32_t sampleRate) override;
    void SetWakeup(std::function<void()> wake) override;

private:
    struct Frame {
        float left;
        float right;
    };
    std::uint64_t FramesIn(const WaveHeader& header) const;
    Frame FrameAt(const WaveHeader& header, std::uint64_t index) const;
    void AddRun(const WaveHeader& header, std::uint64_t first, std::size_t count, float* mix) const;
    // Hands back the front block. Call with the lock held.
    void RetireFront();
    void RetireEmptyBlocks();
    void Wake();

    const PcmFormat format_;
    const DoneNotice done_;
    mutable std::mutex mutex_;
    std::deque<WaveHeader*> queue_;
    std::uint64_t headFrame_ = 0;  // in the front block
    std::uint32_t fraction_ = 0;   // between headFrame_ and the next, in 2^-32
    bool paused_ = false;
    std::function<void()> wake_;
};

}  // namespace doz::platform::posix::audio
