#include "platform/posix/audio/wave_voice.h"

#include <algorithm>

namespace doz::platform::posix::audio {
namespace {

std::uint64_t StepFor(std::uint32_t sourceRate, std::uint32_t outputRate) {
    // Rounded to nearest, so that a whole number of seconds at the source's
    // rate becomes the same number of seconds at the output's.
    return ((std::uint64_t(sourceRate) << 32) + outputRate / 2) / outputRate;
}

float Sample8(std::byte value) { return float(int(value) - 128) / 128.0f; }

float Sample16(const std::byte* at) {
    const auto value = std::int16_t(std::uint16_t(at[0]) | std::uint16_t(std::uint16_t(at[1]) << 8));
    return float(value) / 32768.0f;
}

}  // namespace

WaveVoice::WaveVoice(PcmFormat format, DoneNotice done) : format_(format), done_(std::move(done)) {}

void WaveVoice::SetWakeup(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void WaveVoice::Wake() {
    if (wake_) wake_();
}

void WaveVoice::Write(WaveHeader* header) {
    std::lock_guard lock(mutex_);
    header->flags = (header->flags & ~kWaveHeaderDone) | kWaveHeaderInQueue;
    queue_.push_back(header);
    Wake();
}

void WaveVoice::Pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void WaveVoice::Restart() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    Wake();
}

void WaveVoice::Reset() {
    std::lock_guard lock(mutex_);
    while (!queue_.empty()) RetireFront();
    headFrame_ = 0;
    fraction_ = 0;
    Wake();
}

bool WaveVoice::HasQueued() const {
    std::lock_guard lock(mutex_);
    return !queue_.empty();
}

bool WaveVoice::IsQueued(const WaveHeader* header) const {
    std::lock_guard lock(mutex_);
    return std::find(queue_.begin(), queue_.end(), header) != queue_.end();
}

std::uint64_t WaveVoice::FramesIn(const WaveHeader& header) const {
    return header.bufferLength / format_.blockAlign;
}

WaveVoice::Frame WaveVoice::FrameAt(const WaveHeader& header, std::uint64_t index) const {
    const std::byte* at = header.data + index * format_.blockAlign;
    Frame frame{};
    if (format_.bitsPerSample == 8) {
        frame.left = Sample8(at[0]);
        frame.right = format_.channels == 2 ? Sample8(at[1]) : frame.left;
    } else {
        frame.left = Sample16(at);
        frame.right = format_.channels == 2 ? Sample16(at + 2) : frame.left;
    }
    return frame;
}

void WaveVoice::RetireFront() {
    WaveHeader* header = queue_.front();
    queue_.pop_front();
    headFrame_ = 0;
    header->flags = (header->flags | kWaveHeaderDone) & ~kWaveHeaderInQueue;
    done_(header);
}

void WaveVoice::RetireEmptyBlocks() {
    // A step of several frames may have gone past the front block's end:
    // what it went past counts in the next block.
    while (!queue_.empty() && headFrame_ >= FramesIn(*queue_.front())) {
        const std::uint64_t beyond = headFrame_ - FramesIn(*queue_.front());
        RetireFront();
        headFrame_ = beyond;
    }
}

namespace {

// Adds `count` frames from `at` to `mix`, for one format.
template <int kBits, int kChannels>
void AddFrames(const std::byte* at, std::size_t count, float* mix) {
    constexpr std::size_t kAlign = kBits / 8 * kChannels;
    for (std::size_t i = 0; i < count; ++i, at += kAlign, mix += 2) {
        float left;
        float right;
        if constexpr (kBits == 8) {
            left = Sample8(at[0]);
            right = kChannels == 2 ? Sample8(at[1]) : left;
        } else {
            left = Sample16(at);
            right = kChannels == 2 ? Sample16(at + 2) : left;
        }
        mix[0] += left;
        mix[1] += right;
    }
}

}  // namespace

void WaveVoice::AddRun(const WaveHeader& header, std::uint64_t first, std::size_t count, float* mix) const {
    const std::byte* at = header.data + first * format_.blockAlign;
    const bool stereo = format_.channels == 2;
    if (format_.bitsPerSample == 8) {
        stereo ? AddFrames<8, 2>(at, count, mix) : AddFrames<8, 1>(at, count, mix);
    } else {
        stereo ? AddFrames<16, 2>(at, count, mix) : AddFrames<16, 1>(at, count, mix);
    }
}

void WaveVoice::MixInto(std::span<float> mix, std::uint32_t sampleRate) {
    std::lock_guard lock(mutex_);
    if (paused_ || sampleRate == 0) return;
    const std::uint64_t step = StepFor(format_.sampleRate, sampleRate);
    const std::size_t frames = mix.size() / 2;
    std::size_t out = 0;
    while (out < frames) {
        RetireEmptyBlocks();
        if (queue_.empty()) break;
        const WaveHeader& front = *queue_.front();
        const std::uint64_t inBlock = FramesIn(front);
        if (step == (std::uint64_t(1) << 32) && fraction_ == 0) {
            // Same rate: the block's samples as they are, a run at a time.
            const auto run = std::size_t(std::min<std::uint64_t>(frames - out, inBlock - headFrame_));
            AddRun(front, headFrame_, run, mix.data() + 2 * out);
            out += run;
            headFrame_ += run;
            continue;  // a finished block retires at the top
        }
        // Between two frames of this block.
        while (out < frames && headFrame_ + 1 < inBlock) {
            Frame value = FrameAt(front, headFrame_);
            if (fraction_ != 0) {
                const Frame next = FrameAt(front, headFrame_ + 1);
                const float weight = float(double(fraction_) / 4294967296.0);
                value.left += (next.left - value.left) * weight;
                value.right += (next.right - value.right) * weight;
            }
            mix[2 * out] += value.left;
            mix[2 * out + 1] += value.right;
            ++out;
            const std::uint64_t position = std::uint64_t(fraction_) + step;
            fraction_ = std::uint32_t(position);
            headFrame_ += position >> 32;
        }
        if (out == frames || headFrame_ >= inBlock) continue;
        // The block's last frame: the next may be in the next block; without one, hold.
        Frame value = FrameAt(front, headFrame_);
        if (fraction_ != 0) {
            Frame next = value;
            for (std::size_t i = 1; i < queue_.size(); ++i) {
                if (FramesIn(*queue_[i]) > 0) {
                    next = FrameAt(*queue_[i], 0);
                    break;
                }
            }
            const float weight = float(double(fraction_) / 4294967296.0);
            value.left += (next.left - value.left) * weight;
            value.right += (next.right - value.right) * weight;
        }
        mix[2 * out] += value.left;
        mix[2 * out + 1] += value.right;
        ++out;
        const std::uint64_t position = std::uint64_t(fraction_) + step;
        fraction_ = std::uint32_t(position);
        std::uint64_t advance = position >> 32;
        while (advance > 0 && !queue_.empty()) {
            const std::uint64_t left = FramesIn(*queue_.front()) - headFrame_;
            if (advance < left) {
                headFrame_ += advance;
                advance = 0;
            } else {
                advance -= left;
                RetireFront();
            }
        }
    }
    RetireEmptyBlocks();
}

std::uint64_t WaveVoice::FramesReady(std::uint32_t sampleRate) {
    std::lock_guard lock(mutex_);
    // Open but not playing, or nothing queued: the host owes the data.
    if (paused_ || queue_.empty() || sampleRate == 0) return 0;
    unsigned __int128 sourceFrames = 0;
    for (const WaveHeader* header : queue_) sourceFrames += FramesIn(*header);
    sourceFrames -= std::min<unsigned __int128>(sourceFrames, headFrame_);
    const unsigned __int128 span = (sourceFrames << 32);
    if (span <= fraction_) return 0;
    const std::uint64_t step = StepFor(format_.sampleRate, sampleRate);
    if (step == 0) return kUnlimitedFrames;
    const unsigned __int128 frames = (span - fraction_ + step - 1) / step;
    return frames > kUnlimitedFrames - 1 ? kUnlimitedFrames - 1 : std::uint64_t(frames);
}

}  // namespace doz::platform::posix::audio
