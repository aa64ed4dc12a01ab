// A source whose data comes from a producer that may fall behind (the wave
// output's voices, fed by the host's message loop). An output that renders
// faster than real time asks it how far it may run ahead, so that it never
// plays silence where a real-time device would have had the data in time.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

namespace doz::platform::posix::audio {

inline constexpr std::uint64_t kUnlimitedFrames = std::numeric_limits<std::uint64_t>::max();

class PacedSource {
public:
    virtual ~PacedSource() = default;

    // Frames at `sampleRate` the source can give from where it stands before
    // it waits for its producer; kUnlimitedFrames when it waits for nothing.
    // Called on the output's thread, never inside MixInto.
    virtual std::uint64_t FramesReady(std::uint32_t sampleRate) = 0;

    // The output's call to make whenever FramesReady may have grown (data
    // arrived, the source restarted or is going). Set once, at Attach; it
    // takes no lock of the source's and may be called with one held.
    virtual void SetWakeup(std::function<void()> wake) = 0;
};

}  // namespace doz::platform::posix::audio
