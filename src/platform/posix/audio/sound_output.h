// The process's sound output, as the host chose it: the system's sound
// device, none, a WAV file or an in-memory recorder. The wave output and the
// MIDI stream engine attach their sources to it; it pulls them and mixes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/posix/audio/pcm_source.h"

namespace doz::platform::posix::audio {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // False for the "none" output: opening a device then answers that there
    // is none.
    virtual bool HasDevice() const = 0;
    virtual std::uint32_t SampleRate() const = 0;
    // The SoundFont the MIDI engine synthesizes with.
    virtual std::string SoundFontPath() const = 0;

    // Pulls `source` from now on, until Detach. False when there is no device.
    virtual bool Attach(std::shared_ptr<PcmSource> source) = 0;
    // Stops pulling `source`; when it returns, the output's thread is not
    // inside the source's MixInto and never enters it again.
    virtual void Detach(const PcmSource& source) = 0;

    // Every MIDI message the engine hands to its synthesizer, with the frame
    // (counted from the output's start) at which it takes effect: the
    // recorder keeps them, the other outputs ignore them.
    virtual void NoteMidi(std::uint64_t frame, std::span<const std::uint8_t> message) {
        (void)frame;
        (void)message;
    }
};

// The output the host chose, the system's sound device until it chooses.
SoundOutput& ProcessSoundOutput();

}  // namespace doz::platform::posix::audio
