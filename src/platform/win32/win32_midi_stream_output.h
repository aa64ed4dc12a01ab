// MIDI stream output over the real WINMM midiStream and midiOut calls.
#pragma once

#include <atomic>

#include "platform/midi_stream_output.h"

namespace doz::platform::win32 {

// Each operation is the WINMM call of the same name; the headers are handed
// over as the MIDIHDR they are laid out as. Where no MIDI device exists,
// the answers are the system's own (Wine without one answers Open with
// MIDIERR_INVALIDSETUP, 69, for the mapper and MMSYSERR_BADDEVICEID, 2, for
// a device number).
class Win32MidiStreamOutput final : public MidiStreamOutput {
public:
    std::uint32_t Open(MidiStreamHandle& stream, std::uint32_t& deviceId,
                       MidiStreamCallback callback, std::uintptr_t instance) override;
    std::uint32_t SetProperty(MidiStreamHandle stream, std::uint32_t property,
                              std::uint32_t value) override;
    std::uint32_t PrepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                std::uint32_t headerSize) override;
    std::uint32_t UnprepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                  std::uint32_t headerSize) override;
    std::uint32_t Out(MidiStreamHandle stream, MidiHeader* header,
                      std::uint32_t headerSize) override;
    std::uint32_t Restart(MidiStreamHandle stream) override;
    std::uint32_t Pause(MidiStreamHandle stream) override;
    std::uint32_t Stop(MidiStreamHandle stream) override;
    std::uint32_t Close(MidiStreamHandle stream) override;
    std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) override;

private:
    // Set once the MIDI mapper answered that it has no port to map to.
    // Wine keeps the record of such a failed stream after freeing it and
    // reads it at the next open, which can crash the process; the setup does
    // not heal while the process runs, so later opens get the same answer
    // without asking again.
    std::atomic<bool> mapperWithoutPort_{false};
};

}  // namespace doz::platform::win32
