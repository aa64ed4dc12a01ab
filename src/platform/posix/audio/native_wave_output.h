// The native build's wave output: the waveOut calls over the process's sound
// output. Each open device is a WaveVoice attached to the output; its
// notices (MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE) are posted through the
// window manager to the window given at open, so they are handled on the
// thread that owns it, in the order the blocks were written.
//
// Where Windows leaves room, this output:
// - opens WAVE_MAPPER and device 0, with CALLBACK_WINDOW, CALLBACK_NULL or
//   WAVE_FORMAT_QUERY (WAVE_ALLOWSYNC, WAVE_MAPPED and WAVE_FORMAT_DIRECT are
//   accepted and change nothing); other callback kinds and unknown flags are
//   MMSYSERR_INVALFLAG, a window that is no window MMSYSERR_INVALPARAM;
// - answers MMSYSERR_BADDEVICEID to any open when the output has no device
//   (the "none" output, or a system without sound);
// - refuses a header shorter than WaveHeader, a null header, or a prepare of
//   a header whose data is null while its length is not 0, with
//   MMSYSERR_INVALPARAM; a write of a block still queued with
//   WAVERR_STILLPLAYING, since queueing it twice would play freed memory;
// - ignores the loop flags and count: every block plays once;
// - leaves a paused device paused across waveOutReset.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/posix/audio/sound_output.h"
#include "platform/posix/audio/wave_voice.h"
#include "platform/wave_output.h"

namespace doz::platform::posix::audio {

class NativeWaveOutput final : public WaveOutput {
public:
    // Over the process's output, asked for at the first open (so that the
    // host may choose it until then).
    NativeWaveOutput();
    // Over `output`, which outlives this object.
    explicit NativeWaveOutput(SoundOutput& output);
    ~NativeWaveOutput() override;

    std::uint32_t Open(WaveOutHandle& device, std::uint32_t deviceId,
                       std::span<const std::byte> format, platform::WindowHandle window,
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

private:
    struct Device {
        std::shared_ptr<WaveVoice> voice;
        SoundOutput* output;
        platform::WindowHandle window;  // where the notices go; none for CALLBACK_NULL
    };
    // The device's voice, or null for a handle that is not open. Call with
    // the lock held.
    WaveVoice* Find(WaveOutHandle device);
    // Runs `call` on the device's voice under the lock: MMSYSERR_INVALHANDLE
    // for a device that is not open.
    std::uint32_t OnVoice(WaveOutHandle device, void (WaveVoice::*call)());

    std::function<SoundOutput&()> output_;
    std::mutex mutex_;
    std::unordered_map<std::uintptr_t, Device> devices_;
    std::uintptr_t nextHandle_ = 0x7E00;
};

}  // namespace doz::platform::posix::audio
