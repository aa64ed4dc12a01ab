// Wave output, with the contract of the WINMM waveOut calls of the same
// names. Results are MMRESULT codes (mm_result.h). Done notices go to a
// window as MM_WOM_OPEN, MM_WOM_DONE and MM_WOM_CLOSE messages, on the
// thread that owns it, in the order the blocks were written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/display.h"

namespace doz::platform {

enum class WaveOutHandle : std::uintptr_t {};  // HWAVEOUT
inline constexpr WaveOutHandle kNoWaveOut{0};

// A block header with the layout of WAVEHDR (32 bytes on a 32-bit build).
struct WaveHeader {
    std::byte* data = nullptr;
    std::uint32_t bufferLength = 0;
    std::uint32_t bytesRecorded = 0;
    std::uintptr_t user = 0;
    std::uint32_t flags = 0;
    std::uint32_t loops = 0;
    WaveHeader* next = nullptr;
    std::uintptr_t reserved = 0;
};

inline constexpr std::uint32_t kWaveHeaderDone = 0x01;      // WHDR_DONE
inline constexpr std::uint32_t kWaveHeaderPrepared = 0x02;  // WHDR_PREPARED
inline constexpr std::uint32_t kWaveHeaderInQueue = 0x10;   // WHDR_INQUEUE

inline constexpr std::uint32_t kWaveMapper = 0xFFFFFFFF;       // WAVE_MAPPER
inline constexpr std::uint32_t kCallbackWindow = 0x00010000;   // CALLBACK_WINDOW
inline constexpr std::uint32_t kWaveOutOpenMessage = 0x3BB;    // MM_WOM_OPEN
inline constexpr std::uint32_t kWaveOutCloseMessage = 0x3BC;   // MM_WOM_CLOSE
inline constexpr std::uint32_t kWaveOutDoneMessage = 0x3BD;    // MM_WOM_DONE

class WaveOutput {
public:
    virtual ~WaveOutput() = default;

    // waveOutOpen(&device, deviceId, format, window, instance, flags): the
    // format record is the one of the sound (a WAVEFORMATEX, whose first
    // 16 bytes are all that PCM needs); it stays where it is until Close.
    virtual std::uint32_t Open(WaveOutHandle& device, std::uint32_t deviceId,
                               std::span<const std::byte> format, WindowHandle window,
                               std::uintptr_t instance, std::uint32_t flags) = 0;
    virtual std::uint32_t Pause(WaveOutHandle device) = 0;
    virtual std::uint32_t Restart(WaveOutHandle device) = 0;
    virtual std::uint32_t Reset(WaveOutHandle device) = 0;
    virtual std::uint32_t Close(WaveOutHandle device) = 0;
    virtual std::uint32_t PrepareHeader(WaveOutHandle device, WaveHeader* header,
                                        std::uint32_t headerSize) = 0;
    virtual std::uint32_t UnprepareHeader(WaveOutHandle device, WaveHeader* header,
                                          std::uint32_t headerSize) = 0;
    virtual std::uint32_t Write(WaveOutHandle device, WaveHeader* header,
                                std::uint32_t headerSize) = 0;
    // waveOutGetErrorTextA into `text` of `size` bytes.
    virtual std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) = 0;
};

// The wave output of this build.
WaveOutput& DefaultWaveOutput();

}  // namespace doz::platform
