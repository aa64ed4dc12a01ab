// The native build's wave output: waveOut over the process's sound output.
#include "platform/posix/audio/native_wave_output.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform {

WaveOutput& DefaultWaveOutput() {
    // The window manager is made first, so that it outlives the devices
    // that post to it.
    static posix::WindowManager& windows = posix::WindowManager::Instance();
    (void)windows;
    static posix::audio::NativeWaveOutput output;
    return output;
}

}  // namespace doz::platform
