// The time base of a MIDI stream: ticks of its time division turned into
// output frames with exact rational arithmetic, so that no rounding
// accumulates however long a piece plays.
#pragma once

#include <cstdint>

namespace doz::platform::posix::midi {

inline constexpr std::uint32_t kDefaultTimeDivision = 96;    // ticks per quarter note
inline constexpr std::uint32_t kDefaultTempo = 500000;       // microseconds per quarter note

class StreamClock {
public:
    explicit StreamClock(std::uint32_t sampleRate);

    // True for a time division that a MIDI file may hold (its low 16 bits:
    // 1-32767 ticks per quarter note, or SMPTE 24, 25, 29 (drop-frame 30) or
    // 30 frames per second with at least one tick per frame).
    static bool IsValidDivision(std::uint32_t division);

    // Each change takes effect at `tick`, where the time reached so far is
    // kept.
    void SetDivision(std::uint32_t division, std::uint64_t tick);
    // Microseconds per quarter note; SMPTE divisions do not use it.
    void SetTempo(std::uint32_t tempo, std::uint64_t tick);
    // Ticks from `tick` on start no earlier than `frame`.
    void HoldUntil(std::uint64_t tick, std::uint64_t frame);
    // Back to tick 0 at frame 0, keeping division and tempo.
    void Rewind();

    std::uint32_t Division() const { return division_; }
    std::uint32_t Tempo() const { return tempo_; }

    // The frame at which `tick` (not before the last change) falls, rounded
    // to the nearest frame (halves up).
    std::uint64_t FrameOf(std::uint64_t tick) const;

private:
    // Time of `tick` in frames as anchorFrame_ + fraction / denominator_.
    unsigned __int128 FractionAt(std::uint64_t tick) const;
    void Rebase(std::uint64_t tick);
    void UpdateStep();

    std::uint32_t sampleRate_;
    std::uint32_t division_ = kDefaultTimeDivision;
    std::uint32_t tempo_ = kDefaultTempo;
    // One tick lasts step_ / denominator_ frames.
    std::uint64_t step_ = 0;
    std::uint64_t denominator_ = 1;
    std::uint64_t anchorTick_ = 0;
    std::uint64_t anchorFrame_ = 0;
    std::uint64_t anchorRemainder_ = 0;  // < denominator_
};

}  // namespace doz::platform::posix::midi
