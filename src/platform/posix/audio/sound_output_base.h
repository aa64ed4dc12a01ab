// What every output of this folder shares: the SoundFont setting and the
// step that ends the output (the WAV file is complete after it).
#pragma once

#include <mutex>
#include <string>

#include "platform/posix/audio/sound_output.h"

namespace doz::platform::posix::audio {

// Debian's General MIDI SoundFont (package fluid-soundfont-gm).
inline constexpr const char* kDefaultSoundFontPath = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
inline constexpr std::uint32_t kDefaultSampleRate = 44100;

class SoundOutputBase : public SoundOutput {
public:
    std::string SoundFontPath() const override;
    void SetSoundFontPath(std::string path);

    // Stops pulling and closes the output; from then on it has no device.
    // False when something it had to write could not be written.
    virtual bool Finish() = 0;
    // Ends an output that was chosen and then replaced before any use: as
    // Finish, but leaves nothing behind (no WAV file).
    virtual void Abandon() { Finish(); }

private:
    mutable std::mutex mutex_;
    std::string soundFont_ = kDefaultSoundFontPath;
};

}  // namespace doz::platform::posix::audio
