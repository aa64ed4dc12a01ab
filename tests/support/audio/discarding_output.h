// A rendered output that keeps nothing: for tests that pull for a while.
#pragma once

#include "platform/posix/audio/rendered_output.h"

namespace doz::test {

class DiscardingOutput final : public platform::posix::audio::RenderedOutput {
public:
    explicit DiscardingOutput(bool render) : RenderedOutput(44100) {
        if (render) StartRendering();
    }
    ~DiscardingOutput() override { StopRendering(); }
    bool Finish() override {
        StopRendering();
        return true;
    }

private:
    void Consume(std::span<const float>) override {}
};

}  // namespace doz::test
