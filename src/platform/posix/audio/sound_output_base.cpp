#include "platform/posix/audio/sound_output_base.h"

namespace doz::platform::posix::audio {

std::string SoundOutputBase::SoundFontPath() const {
    std::lock_guard lock(mutex_);
    return soundFont_;
}

void SoundOutputBase::SetSoundFontPath(std::string path) {
    std::lock_guard lock(mutex_);
    soundFont_ = std::move(path);
}

}  // namespace doz::platform::posix::audio
