// The system's sound device, through SDL2: SDL's audio thread pulls the
// mixer. The device is opened at the first question put to the output; when
// SDL cannot start or finds no device, the output behaves as "none".
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/posix/audio/mixer.h"
#include "platform/posix/audio/sound_output_base.h"

namespace doz::platform::posix::audio {

class DeviceOutput final : public SoundOutputBase {
public:
    explicit DeviceOutput(std::uint32_t sampleRate = kDefaultSampleRate);
    ~DeviceOutput() override;

    bool HasDevice() const override;
    std::uint32_t SampleRate() const override { return sampleRate_; }
    bool Attach(std::shared_ptr<PcmSource> source) override;
    void Detach(const PcmSource& source) override;
    bool Finish() override;

private:
    static void Pull(void* self, std::uint8_t* stream, int length);
    // Opens the device the first time; whether it is open.
    bool Open() const;

    const std::uint32_t sampleRate_;
    Mixer mixer_;
    mutable std::mutex mutex_;
    mutable bool tried_ = false;
    mutable bool finished_ = false;
    mutable std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0: none
};

}  // namespace doz::platform::posix::audio
