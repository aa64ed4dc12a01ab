#include "platform/posix/midi/stream_clock.h"

namespace doz::platform::posix::midi {
namespace {

constexpr std::uint32_t kSmpteFlag = 0x8000;

int FramesPerSecond(std::uint32_t division) { return 256 - int((division >> 8) & 0xFF); }

}  // namespace

StreamClock::StreamClock(std::uint32_t sampleRate) : sampleRate_(sampleRate) { UpdateStep(); }

bool StreamClock::IsValidDivision(std::uint32_t division) {
    division &= 0xFFFF;
    if ((division & kSmpteFlag) == 0) return division != 0;
    const int fps = FramesPerSecond(division);
    return (fps == 24 || fps == 25 || fps == 29 || fps == 30) && (division & 0xFF) != 0;
}

void StreamClock::UpdateStep() {
    const std::uint32_t division = division_ & 0xFFFF;
    if ((division & kSmpteFlag) == 0) {
        // tempo microseconds per `division` ticks.
        step_ = std::uint64_t(tempo_) * sampleRate_;
        denominator_ = std::uint64_t(division) * 1000000;
        return;
    }
    const std::uint64_t ticksPerFrame = division & 0xFF;
    const int fps = FramesPerSecond(division);
    if (fps == 29) {
        // Drop-frame: 30000 / 1001 frames per second.
        step_ = std::uint64_t(sampleRate_) * 1001;
        denominator_ = 30000 * ticksPerFrame;
    } else {
        step_ = sampleRate_;
        denominator_ = std::uint64_t(fps) * ticksPerFrame;
    }
}

unsigned __int128 StreamClock::FractionAt(std::uint64_t tick) const {
    const std::uint64_t ticks = tick >= anchorTick_ ? tick - anchorTick_ : 0;
    return (unsigned __int128)ticks * step_ + anchorRemainder_;
}

void StreamClock::Rebase(std::uint64_t tick) {
    const unsigned __int128 fraction = FractionAt(tick);
    anchorFrame_ += std::uint64_t(fraction / denominator_);
    anchorRemainder_ = std::uint64_t(fraction % denominator_);
    anchorTick_ = tick;
}

void StreamClock::SetDivision(std::uint32_t division, std::uint64_t tick) {
    Rebase(tick);
    const std::uint64_t oldDenominator = denominator_;
    division_ = division;
    UpdateStep();
    // The part of a frame reached so far, in the new unit (exact at the
    // start of a stream, where a division is normally set).
    anchorRemainder_ = std::uint64_t((unsigned __int128)anchorRemainder_ * denominator_ / oldDenominator);
}

void StreamClock::SetTempo(std::uint32_t tempo, std::uint64_t tick) {
    Rebase(tick);
    tempo_ = tempo;
    UpdateStep();
}

void StreamClock::HoldUntil(std::uint64_t tick, std::uint64_t frame) {
    Rebase(tick);
    if (anchorFrame_ < frame) {
        anchorFrame_ = frame;
        anchorRemainder_ = 0;
    }
}

void StreamClock::Rewind() {
    anchorTick_ = 0;
    anchorFrame_ = 0;
    anchorRemainder_ = 0;
}

std::uint64_t StreamClock::FrameOf(std::uint64_t tick) const {
    const unsigned __int128 fraction = FractionAt(tick);
    const unsigned __int128 rest = fraction % denominator_;
    const unsigned __int128 frame = anchorFrame_ + fraction / denominator_ + (rest * 2 >= denominator_ ? 1 : 0);
    // Ticks that far away (millions of years) never come: they stay last.
    return frame > UINT64_MAX ? UINT64_MAX : std::uint64_t(frame);
}

}  // namespace doz::platform::posix::midi
