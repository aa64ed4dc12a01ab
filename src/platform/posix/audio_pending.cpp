// Stand-in for the native MIDI stream output until the MIDI engine arrives: a
// machine without a MIDI device. Every open answers that there is no device,
// so the MIDI player switches itself off.
#include <cstdio>

#include "platform/midi_stream_output.h"
#include "platform/mm_result.h"

namespace doz::platform {

namespace {

std::uint32_t NoDeviceText(std::uint32_t code, char* text, std::uint32_t size) {
    if (text == nullptr || size == 0) return kMmInvalidParameter;
    std::snprintf(text, size, "no device (%u)", unsigned(code));
    return kMmNoError;
}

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

MidiStreamOutput& DefaultMidiStreamOutput() {
    static NoMidiStreamOutput output;
    return output;
}

}  // namespace doz::platform
