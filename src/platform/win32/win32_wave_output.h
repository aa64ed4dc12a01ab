// Wave output over the real WINMM waveOut calls.
#pragma once

#include "platform/wave_output.h"

namespace doz::platform::win32 {

// Each operation is the waveOut call of the same name; the headers are
// handed over as the WAVEHDR they are laid out as.
class Win32WaveOutput final : public WaveOutput {
public:
    std::uint32_t Open(WaveOutHandle& device, std::uint32_t deviceId,
                       std::span<const std::byte> format, WindowHandle window,
                       std::uintptr_t instance, std::uint32_t flags) override;
    std::uint32_t Pause(WaveOutHandle device) override;
    std::uint32_t Restart(WaveOutHandle device) override;
    std::uint32_t Reset(WaveOutHandle device) override;
    std::uint32_t Close(WaveOutHandle device) override;
    std::uint32_t PrepareHeader(WaveOutHandle device, WaveHeader* header,
                                std::uint32_t headerSize) override;
    std::uint32_t UnprepareHeader(WaveOutHandle device, WaveHeader* header,
                                  std::uint32_t headerSize) override;
    std::uint32_t Write(WaveOutHandle device, WaveHeader* header,
                        std::uint32_t headerSize) override;
    std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) override;
};

}  // namespace doz::platform::win32
