#include "platform/win32/win32_wave_output.h"

#include <cstddef>

#include "platform/mm_result.h"
#include "platform/win32/native_handles.h"
#include "platform/win32/win32_api.h"

namespace doz::platform::win32 {
namespace {

static_assert(sizeof(WaveHeader) == sizeof(WAVEHDR));
static_assert(offsetof(WaveHeader, data) == offsetof(WAVEHDR, lpData));
static_assert(offsetof(WaveHeader, bufferLength) == offsetof(WAVEHDR, dwBufferLength));
static_assert(offsetof(WaveHeader, bytesRecorded) == offsetof(WAVEHDR, dwBytesRecorded));
static_assert(offsetof(WaveHeader, user) == offsetof(WAVEHDR, dwUser));
static_assert(offsetof(WaveHeader, flags) == offsetof(WAVEHDR, dwFlags));
static_assert(offsetof(WaveHeader, loops) == offsetof(WAVEHDR, dwLoops));
static_assert(offsetof(WaveHeader, next) == offsetof(WAVEHDR, lpNext));
static_assert(offsetof(WaveHeader, reserved) == offsetof(WAVEHDR, reserved));
static_assert(kWaveHeaderDone == WHDR_DONE && kWaveHeaderPrepared == WHDR_PREPARED &&
              kWaveHeaderInQueue == WHDR_INQUEUE);
static_assert(kWaveMapper == WAVE_MAPPER && kCallbackWindow == CALLBACK_WINDOW);
static_assert(kWaveOutOpenMessage == MM_WOM_OPEN && kWaveOutCloseMessage == MM_WOM_CLOSE &&
              kWaveOutDoneMessage == MM_WOM_DONE);

// PCM needs the first fields of WAVEFORMATEX (PCMWAVEFORMAT); any other
// format tag has the extra-size field too, and that many bytes after it.
constexpr std::size_t kPcmFormatSize = 16;
constexpr std::size_t kExtensibleFormatSize = 18;

// Whether waveOutOpen can read every field of the record without running
// past its end.
bool HoldsItsOwnFields(std::span<const std::byte> format) {
    if (format.size() < kPcmFormatSize) return false;
    const auto byteAt = [&](std::size_t i) { return std::to_integer<unsigned>(format[i]); };
    if ((byteAt(0) | byteAt(1) << 8) == WAVE_FORMAT_PCM) return true;
    if (format.size() < kExtensibleFormatSize) return false;
    return format.size() - kExtensibleFormatSize >= (byteAt(16) | byteAt(17) << 8);
}

WAVEHDR* ToNative(WaveHeader* header) { return reinterpret_cast<WAVEHDR*>(header); }

}  // namespace

std::uint32_t Win32WaveOutput::Open(WaveOutHandle& device, std::uint32_t deviceId,
                                    std::span<const std::byte> format, WindowHandle window,
                                    std::uintptr_t instance, std::uint32_t flags) {
    // waveOutOpen reads the record as its own fields say: one too short to
    // hold them is refused here rather than read past its end.
    if (!HoldsItsOwnFields(format)) {
        device = kNoWaveOut;
        return kMmInvalidParameter;
    }
    HWAVEOUT native = nullptr;
    const MMRESULT result =
        ::waveOutOpen(&native, deviceId, reinterpret_cast<const WAVEFORMATEX*>(format.data()),
                      reinterpret_cast<DWORD_PTR>(ToNative(window)), instance, flags);
    // A failed open leaves no handle behind that could be taken for a device.
    device = result == MMSYSERR_NOERROR ? FromNative(native) : kNoWaveOut;
    return result;
}

std::uint32_t Win32WaveOutput::Pause(WaveOutHandle device) { return ::waveOutPause(ToNative(device)); }

std::uint32_t Win32WaveOutput::Restart(WaveOutHandle device) {
    return ::waveOutRestart(ToNative(device));
}

std::uint32_t Win32WaveOutput::Reset(WaveOutHandle device) { return ::waveOutReset(ToNative(device)); }

std::uint32_t Win32WaveOutput::Close(WaveOutHandle device) { return ::waveOutClose(ToNative(device)); }

std::uint32_t Win32WaveOutput::PrepareHeader(WaveOutHandle device, WaveHeader* header,
                                             std::uint32_t headerSize) {
    return ::waveOutPrepareHeader(ToNative(device), ToNative(header), headerSize);
}

std::uint32_t Win32WaveOutput::UnprepareHeader(WaveOutHandle device, WaveHeader* header,
                                               std::uint32_t headerSize) {
    return ::waveOutUnprepareHeader(ToNative(device), ToNative(header), headerSize);
}

std::uint32_t Win32WaveOutput::Write(WaveOutHandle device, WaveHeader* header,
                                     std::uint32_t headerSize) {
    return ::waveOutWrite(ToNative(device), ToNative(header), headerSize);
}

std::uint32_t Win32WaveOutput::GetErrorText(std::uint32_t code, char* text, std::uint32_t size) {
    return ::waveOutGetErrorTextA(code, text, size);
}

}  // namespace doz::platform::win32
