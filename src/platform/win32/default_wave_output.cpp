#include "platform/wave_output.h"
#include "platform/win32/win32_wave_output.h"

namespace doz::platform {

WaveOutput& DefaultWaveOutput() {
    // Stateless: WINMM keeps the state.
    static win32::Win32WaveOutput output;
    return output;
}

}  // namespace doz::platform
