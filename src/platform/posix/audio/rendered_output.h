// An output that is not a device: it pulls its sources when asked (Pump) or,
// once StartRendering is called, on a thread of its own as fast as its
// sources allow, and hands every mixed buffer to its sink (Consume).
//
// The rendering thread pulls only while a source is attached, so a file or
// recording holds no silence from the times nothing played. It never runs
// past a paced source that waits for its producer (the host refilling wave
// blocks): it waits for the data instead. A source that still waits after
// kProducerGrace of real time is taken as a host that really stopped feeding
// it; the thread then goes on at real-time pace, as a device would, until
// the data comes: nothing hangs and nothing is rendered ahead of the host.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/posix/audio/mixer.h"
#include "platform/posix/audio/sound_output_base.h"

namespace doz::platform::posix::audio {

inline constexpr std::chrono::milliseconds kProducerGrace{500};
inline constexpr std::uint32_t kRenderChunkFrames = 1024;

class RenderedOutput : public SoundOutputBase {
public:
    explicit RenderedOutput(std::uint32_t sampleRate);
    ~RenderedOutput() override;

    bool HasDevice() const override;
    std::uint32_t SampleRate() const override { return sampleRate_; }
    bool Attach(std::shared_ptr<PcmSource> source) override;
    void Detach(const PcmSource& source) override;

    // Pulls `frames` frames now, on the calling thread.
    void Pump(std::uint64_t frames);
    // Pulls on a thread of this output from now on, until StopRendering.
    void StartRendering();
    // Ends the thread (waiting for it) and closes the output for sources.
    void StopRendering();
    // Frames pulled since the start.
    std::uint64_t FramesRendered() const;

protected:
    // Takes `samples` (interleaved stereo, float) as they are pulled, in order.
    virtual void Consume(std::span<const float> samples) = 0;

private:
    struct Wakeup {
        std::mutex mutex;
        std::condition_variable changed;
        bool woken = false;
        bool stop = false;
    };
    void RenderLoop();
    void PumpChunk(std::uint32_t frames);
    // Pulls what every paced source can give, up to a chunk; the frames pulled.
    std::size_t PumpReady();
    void Wake();

    const std::uint32_t sampleRate_;
    std::shared_ptr<Wakeup> wakeup_;
    Mixer mixer_;
    mutable std::mutex pumpMutex_;  // one pull at a time, in order
    std::vector<float> buffer_;
    std::uint64_t framesRendered_ = 0;
    std::atomic<bool> closed_{false};
    std::thread thread_;
};

}  // namespace doz::platform::posix::audio
