// The host's choice of the process's sound output (ProcessSoundOutput). The
// choice is the host's alone, made through these calls before the first
// sound: no environment variable or file decides it.
#pragma once

#include <memory>
#include <string>

#include "platform/posix/audio/sound_output_base.h"

namespace doz::platform::posix::audio {

// Makes `output` the process's output; a later choice replaces an earlier
// one. False for null and once ProcessSoundOutput has been asked for (a
// sound started or a device was opened): the output in use stays.
bool ChooseProcessSoundOutput(std::shared_ptr<SoundOutputBase> output);
// The SoundFont of the output chosen now and of any chosen later; false once
// the output is in use.
bool ChooseProcessSoundFont(std::string path);
// Ends the process's output (SoundOutputBase::Finish): the WAV file is then
// complete. What Finish answers; the output then has no device.
bool FinishProcessSoundOutput();
// The output chosen or in use, the device output when none was chosen.
std::shared_ptr<SoundOutputBase> ProcessSoundOutputObject();

}  // namespace doz::platform::posix::audio
