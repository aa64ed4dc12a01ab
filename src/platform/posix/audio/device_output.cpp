#include "platform/posix/audio/device_output.h"

#include <SDL.h>

#include <span>

namespace doz::platform::posix::audio {

DeviceOutput::DeviceOutput(std::uint32_t sampleRate) : sampleRate_(sampleRate) {}

DeviceOutput::~DeviceOutput() { Finish(); }

bool DeviceOutput::Open() const {
    std::lock_guard lock(mutex_);
    if (tried_) return device_ != 0;
    tried_ = true;
    // The host keeps its own signal handling (Ctrl-C in a player).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = int(sampleRate_);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &DeviceOutput::Pull;
    wanted.userdata = const_cast<DeviceOutput*>(this);
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void DeviceOutput::Pull(void* self, std::uint8_t* stream, int length) {
    auto& output = *static_cast<DeviceOutput*>(self);
    // SDL hands a buffer of the float format asked for, suitably aligned.
    std::span<float> mix(reinterpret_cast<float*>(stream), std::size_t(length) / sizeof(float));
    output.mixer_.Mix(mix, output.sampleRate_);
}

bool DeviceOutput::HasDevice() const {
    {
        std::lock_guard lock(mutex_);
        if (finished_) return false;
    }
    return Open();
}

bool DeviceOutput::Attach(std::shared_ptr<PcmSource> source) {
    if (!HasDevice()) return false;
    return mixer_.Attach(std::move(source));
}

void DeviceOutput::Detach(const PcmSource& source) { mixer_.Detach(source); }

bool DeviceOutput::Finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for the callback to return
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return true;
}

}  // namespace doz::platform::posix::audio
