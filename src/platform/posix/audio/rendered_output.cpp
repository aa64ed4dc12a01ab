#include "platform/posix/audio/rendered_output.h"

#include <algorithm>
#include <optional>

namespace doz::platform::posix::audio {

RenderedOutput::RenderedOutput(std::uint32_t sampleRate)
    : sampleRate_(sampleRate),
      wakeup_(std::make_shared<Wakeup>()),
      mixer_([wakeup = wakeup_] {
          {
              std::lock_guard lock(wakeup->mutex);
              wakeup->woken = true;
          }
          wakeup->changed.notify_all();
      }),
      buffer_(std::size_t(kRenderChunkFrames) * 2) {}

RenderedOutput::~RenderedOutput() { StopRendering(); }

bool RenderedOutput::HasDevice() const { return !closed_.load(); }

bool RenderedOutput::Attach(std::shared_ptr<PcmSource> source) {
    if (closed_.load()) return false;
    const bool attached = mixer_.Attach(std::move(source));
    Wake();
    return attached;
}

void RenderedOutput::Detach(const PcmSource& source) {
    mixer_.Detach(source);
    Wake();
}

void RenderedOutput::Wake() {
    {
        std::lock_guard lock(wakeup_->mutex);
        wakeup_->woken = true;
    }
    wakeup_->changed.notify_all();
}

std::uint64_t RenderedOutput::FramesRendered() const {
    std::lock_guard lock(pumpMutex_);
    return framesRendered_;
}

void RenderedOutput::PumpChunk(std::uint32_t frames) {
    std::lock_guard lock(pumpMutex_);
    const std::span<float> mix(buffer_.data(), std::size_t(frames) * 2);
    mixer_.Mix(mix, sampleRate_);
    Consume(mix);
    framesRendered_ += frames;
}

std::size_t RenderedOutput::PumpReady() {
    std::lock_guard lock(pumpMutex_);
    const std::size_t frames = mixer_.MixReady(buffer_, sampleRate_);
    if (frames > 0) {
        Consume(std::span<const float>(buffer_).first(frames * 2));
        framesRendered_ += frames;
    }
    return frames;
}

void RenderedOutput::Pump(std::uint64_t frames) {
    while (frames > 0) {
        const auto chunk = std::uint32_t(std::min<std::uint64_t>(frames, kRenderChunkFrames));
        PumpChunk(chunk);
        frames -= chunk;
    }
}

void RenderedOutput::StartRendering() {
    if (thread_.joinable() || closed_.load()) return;
    thread_ = std::thread([this] { RenderLoop(); });
}

void RenderedOutput::StopRendering() {
    closed_.store(true);
    {
        std::lock_guard lock(wakeup_->mutex);
        wakeup_->stop = true;
    }
    wakeup_->changed.notify_all();
    if (thread_.joinable()) thread_.join();
}

void RenderedOutput::RenderLoop() {
    using Clock = std::chrono::steady_clock;
    const auto chunkTime = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(double(kRenderChunkFrames) / sampleRate_));
    std::optional<Clock::time_point> drySince;
    for (;;) {
        std::optional<Clock::duration> wait;  // none: until woken
        const std::size_t frames = PumpReady();
        if (frames > 0) {
            drySince.reset();
        } else if (!mixer_.Empty()) {
            const auto now = Clock::now();
            if (!drySince) drySince = now;
            if (now - *drySince < kProducerGrace) {
                wait = kProducerGrace - (now - *drySince);
            } else {
                // The producer stopped: real-time pace until it comes back.
                PumpChunk(kRenderChunkFrames);
                wait = chunkTime;
            }
        }
        if (frames > 0 && !wait) {
            std::lock_guard lock(wakeup_->mutex);
            if (wakeup_->stop) return;
            continue;
        }
        std::unique_lock lock(wakeup_->mutex);
        const auto woken = [&] { return wakeup_->woken || wakeup_->stop; };
        if (wait) {
            wakeup_->changed.wait_for(lock, *wait, woken);
        } else {
            wakeup_->changed.wait(lock, woken);
        }
        if (wakeup_->stop) return;
        wakeup_->woken = false;
    }
}

}  // namespace doz::platform::posix::audio
