#include "platform/posix/audio/native_wave_output.h"

#include <algorithm>
#include <cstring>

#include "platform/mm_result.h"
#include "platform/posix/audio/pcm_format.h"
#include "platform/posix/audio/wave_error_text.h"
#include "platform/posix/window/window_manager.h"

namespace doz::platform::posix::audio {
namespace {

constexpr std::uint32_t kWaveFormatQuery = 0x0001;
constexpr std::uint32_t kWaveAllowSync = 0x0002;
constexpr std::uint32_t kWaveMapped = 0x0004;
constexpr std::uint32_t kWaveFormatDirect = 0x0008;
constexpr std::uint32_t kCallbackTypeMask = 0x00070000;
constexpr std::uint32_t kCallbackNull = 0x00000000;
// The size of WAVEHDR on the 32-bit system, which callers pass whatever the
// build: the least a caller may give.
constexpr std::uint32_t kSmallestHeaderSize = 32;

void Post(platform::WindowHandle window, std::uint32_t message, WaveOutHandle device, std::intptr_t lParam) {
    if (window == platform::WindowHandle{}) return;
    WindowManager::Instance().PostMessage(std::uintptr_t(window), message,
                                          std::uintptr_t(device), lParam);
}

}  // namespace

NativeWaveOutput::NativeWaveOutput() : output_([]() -> SoundOutput& { return ProcessSoundOutput(); }) {}

NativeWaveOutput::NativeWaveOutput(SoundOutput& output)
    : output_([&output]() -> SoundOutput& { return output; }) {}

NativeWaveOutput::~NativeWaveOutput() {
    std::lock_guard lock(mutex_);
    for (auto& [handle, device] : devices_) device.output->Detach(*device.voice);
    devices_.clear();
}

WaveVoice* NativeWaveOutput::Find(WaveOutHandle device) {
    const auto found = devices_.find(std::uintptr_t(device));
    return found == devices_.end() ? nullptr : found->second.voice.get();
}

std::uint32_t NativeWaveOutput::Open(WaveOutHandle& device, std::uint32_t deviceId,
                                     std::span<const std::byte> format, platform::WindowHandle window,
                                     std::uintptr_t instance, std::uint32_t flags) {
    (void)instance;  // only callback functions receive it
    const std::uint32_t callback = flags & kCallbackTypeMask;
    const std::uint32_t known =
        kCallbackTypeMask | kWaveFormatQuery | kWaveAllowSync | kWaveMapped | kWaveFormatDirect;
    if ((flags & ~known) != 0 || (callback != kCallbackNull && callback != kCallbackWindow)) {
        return kMmInvalidFlag;
    }
    if (deviceId != kWaveMapper && deviceId != 0) return kMmBadDeviceId;
    SoundOutput& output = output_();
    if (!output.HasDevice()) return kMmBadDeviceId;
    if (format.size() < 16) return kMmInvalidParameter;
    const std::optional<PcmFormat> pcm = ReadPcmFormat(format);
    if (!pcm) return kWaveBadFormat;
    if ((flags & kWaveFormatQuery) != 0) return kMmNoError;
    const platform::WindowHandle target = callback == kCallbackWindow ? window : platform::WindowHandle{};
    if (callback == kCallbackWindow && !WindowManager::Instance().IsWindow(std::uintptr_t(window))) {
        return kMmInvalidParameter;
    }

    std::lock_guard lock(mutex_);
    const WaveOutHandle handle{nextHandle_++};
    auto voice = std::make_shared<WaveVoice>(*pcm, [target, handle](WaveHeader* header) {
        Post(target, kWaveOutDoneMessage, handle, std::intptr_t(header));
    });
    if (!output.Attach(voice)) return kMmBadDeviceId;
    devices_.emplace(std::uintptr_t(handle), Device{voice, &output, target});
    device = handle;
    Post(target, kWaveOutOpenMessage, handle, 0);
    return kMmNoError;
}

std::uint32_t NativeWaveOutput::OnVoice(WaveOutHandle device, void (WaveVoice::*call)()) {
    std::lock_guard lock(mutex_);
    WaveVoice* voice = Find(device);
    if (voice == nullptr) return kMmInvalidHandle;
    (voice->*call)();
    return kMmNoError;
}

std::uint32_t NativeWaveOutput::Pause(WaveOutHandle device) { return OnVoice(device, &WaveVoice::Pause); }

std::uint32_t NativeWaveOutput::Restart(WaveOutHandle device) { return OnVoice(device, &WaveVoice::Restart); }

std::uint32_t NativeWaveOutput::Reset(WaveOutHandle device) { return OnVoice(device, &WaveVoice::Reset); }

std::uint32_t NativeWaveOutput::Close(WaveOutHandle device) {
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(std::uintptr_t(device));
    if (found == devices_.end()) return kMmInvalidHandle;
    if (found->second.voice->HasQueued()) return kWaveStillPlaying;
    // From here on the output never enters the voice again.
    found->second.output->Detach(*found->second.voice);
    const platform::WindowHandle target = found->second.window;
    devices_.erase(found);
    Post(target, kWaveOutCloseMessage, device, 0);
    return kMmNoError;
}

std::uint32_t NativeWaveOutput::PrepareHeader(WaveOutHandle device, WaveHeader* header,
                                              std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    WaveVoice* voice = Find(device);
    if (voice == nullptr) return kMmInvalidHandle;
    if (header == nullptr || headerSize < kSmallestHeaderSize) return kMmInvalidParameter;
    if (voice->IsQueued(header)) return kMmNoError;  // prepared, and the voice's now
    if (header->data == nullptr && header->bufferLength != 0) return kMmInvalidParameter;
    // A header prepared already stays as it is.
    header->flags |= kWaveHeaderPrepared;
    return kMmNoError;
}

std::uint32_t NativeWaveOutput::UnprepareHeader(WaveOutHandle device, WaveHeader* header,
                                                std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    WaveVoice* voice = Find(device);
    if (voice == nullptr) return kMmInvalidHandle;
    if (header == nullptr || headerSize < kSmallestHeaderSize) return kMmInvalidParameter;
    // The flags of a queued block are the voice's: read them under its lock.
    if (voice->IsQueued(header)) return kWaveStillPlaying;
    header->flags &= ~kWaveHeaderPrepared;
    return kMmNoError;
}

std::uint32_t NativeWaveOutput::Write(WaveOutHandle device, WaveHeader* header,
                                      std::uint32_t headerSize) {
    std::lock_guard lock(mutex_);
    WaveVoice* voice = Find(device);
    if (voice == nullptr) return kMmInvalidHandle;
    if (header == nullptr || headerSize < kSmallestHeaderSize) return kMmInvalidParameter;
    if (voice->IsQueued(header)) return kWaveStillPlaying;
    if ((header->flags & kWaveHeaderPrepared) == 0) return kWaveUnprepared;
    voice->Write(header);
    return kMmNoError;
}

std::uint32_t NativeWaveOutput::GetErrorText(std::uint32_t code, char* text, std::uint32_t size) {
    if (text == nullptr || size == 0) return kMmInvalidParameter;
    const std::string_view message = WaveErrorText(code);
    const std::size_t length = std::min<std::size_t>(message.size(), size - 1);
    if (length > 0) std::memcpy(text, message.data(), length);
    text[length] = '\0';
    return message.empty() ? kMmBadErrorNumber : kMmNoError;
}

}  // namespace doz::platform::posix::audio
