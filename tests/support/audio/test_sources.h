// Sources for the sound output's tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/posix/audio/pcm_source.h"

namespace doz::test {

// Adds (value, -value), value growing by `step` each frame from `start`:
// every frame it gives is told apart from the others.
class RampSource final : public platform::posix::audio::PcmSource {
public:
    RampSource(float start, float step) : next_(start), step_(step) {}
    void MixInto(std::span<float> mix, std::uint32_t) override {
        for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
            mix[i] += next_;
            mix[i + 1] -= next_;
            next_ += step_;
        }
    }

private:
    float next_;
    float step_;
};

// Notes whether the output's thread is inside it, and whether it was ever
// entered once the test had detached it.
class ProbeSource final : public platform::posix::audio::PcmSource {
public:
    void MixInto(std::span<float> mix, std::uint32_t) override {
        inside.store(true);
        if (detached.load()) enteredAfterDetach.store(true);
        ++pulls;
        for (float& sample : mix) sample += 0.25f;
        inside.store(false);
    }

    std::atomic<bool> inside{false};
    std::atomic<bool> detached{false};
    std::atomic<bool> enteredAfterDetach{false};
    std::atomic<int> pulls{0};
};

}  // namespace doz::test
