// The "none" output: a machine without a sound device. Opening a device
// answers that there is none, and nothing is ever pulled.
#pragma once

#include "platform/posix/audio/sound_output_base.h"

namespace doz::platform::posix::audio {

class SilentOutput final : public SoundOutputBase {
public:
    bool HasDevice() const override { return false; }
    std::uint32_t SampleRate() const override { return kDefaultSampleRate; }
    bool Attach(std::shared_ptr<PcmSource>) override { return false; }
    void Detach(const PcmSource&) override {}
    bool Finish() override { return true; }
};

}  // namespace doz::platform::posix::audio
