// Stand-ins for the native wave and MIDI stream outputs until the sound layer
// arrives: a machine without any device. Every open answers that there is no
// device, so the players switch themselves off.
#include <cstdio>

#include "platform/midi_stream_output.h"
#include "platform/mm_result.h"
#include "platform/wave_output.h"

namespace doz::platform {

namespace {

std::uint32_t NoDeviceText(std::uint32_t code, char* text, std::uint32_t size) {
    if (text == nullptr || size == 0) return kMmInvalidParameter;
    std::snprintf(text, size, "no device (%u)", unsigned(code));
    return kMmNoError;
}

class NoWaveOutput final : public WaveOutput {
public:
    std::uint32_t Open(WaveOutHandle&, std::uint32_t, std::span<const std::byte>, WindowHandle,
                       std::uintptr_t, std::uint32_t) override {
        return kMmBadDeviceId;
    }
    std::uint32_t Pause(WaveOutHandle) override { return kMmInvalidHandle; }
    std::uint32_t Restart(WaveOutHandle) override { return kMmInvalidHandle; }
    std::uint32_t Reset(WaveOutHandle) override { return kMmInvalidHandle; }
    std::uint32_t Close(WaveOutHandle) override { return kMmInvalidHandle; }
    std::uint32_t PrepareHeader(WaveOutHandle, WaveHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t UnprepareHeader(WaveOutHandle, WaveHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t Write(WaveOutHandle, WaveHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) override {
        return NoDeviceText(code, text, size);
    }
};

class NoMidiStreamOutput final : public MidiStreamOutput {
public:
    std::uint32_t Open(MidiStreamHandle&, std::uint32_t&, MidiStreamCallback,
                       std::uintptr_t) override {
        return kMidiNoDevice;
    }
    std::uint32_t SetProperty(MidiStreamHandle, std::uint32_t, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t PrepareHeader(MidiStreamHandle, MidiHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t UnprepareHeader(MidiStreamHandle, MidiHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t Out(MidiStreamHandle, MidiHeader*, std::uint32_t) override {
        return kMmInvalidHandle;
    }
    std::uint32_t Restart(MidiStreamHandle) override { return kMmInvalidHandle; }
    std::uint32_t Pause(MidiStreamHandle) override { return kMmInvalidHandle; }
    std::uint32_t Stop(MidiStreamHandle) override { return kMmInvalidHandle; }
    std::uint32_t Close(MidiStreamHandle) override { return kMmInvalidHandle; }
    std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) override {
        return NoDeviceText(code, text, size);
    }
};

}  // namespace

WaveOutput& DefaultWaveOutput() {
    static NoWaveOutput output;
    return output;
}

MidiStreamOutput& DefaultMidiStreamOutput() {
    static NoMidiStreamOutput output;
    return output;
}

}  // namespace doz::platform
