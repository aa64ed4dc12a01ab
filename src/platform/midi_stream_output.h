// MIDI stream output, with the contract of the WINMM midiStream and midiOut
// calls of the same names. Results are MMRESULT codes (mm_result.h). The
// completion routine runs on a thread of the platform; every queued header
// comes back through it exactly once, as MOM_DONE, in queue order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/callback.h"

namespace doz::platform {

enum class MidiStreamHandle : std::uintptr_t {};  // HMIDISTRM
inline constexpr MidiStreamHandle kNoMidiStream{0};

// A stream buffer header with the layout of MIDIHDR (64 bytes on a 32-bit
// build).
struct MidiHeader {
    std::byte* data = nullptr;
    std::uint32_t bufferLength = 0;
    std::uint32_t bytesRecorded = 0;
    std::uintptr_t user = 0;
    std::uint32_t flags = 0;
    MidiHeader* next = nullptr;
    std::uintptr_t reserved = 0;
    std::uint32_t offset = 0;
    std::uintptr_t reservedWords[8] = {};
};

inline constexpr std::uint32_t kMidiHeaderDone = 0x01;      // MHDR_DONE
inline constexpr std::uint32_t kMidiHeaderPrepared = 0x02;  // MHDR_PREPARED
inline constexpr std::uint32_t kMidiHeaderInQueue = 0x04;   // MHDR_INQUEUE
inline constexpr std::uint32_t kMidiHeaderIsStream = 0x08;  // MHDR_ISSTRM

inline constexpr std::uint32_t kMidiMapper = 0xFFFFFFFF;           // MIDI_MAPPER
inline constexpr std::uint32_t kCallbackFunction = 0x00030000;     // CALLBACK_FUNCTION
inline constexpr std::uint32_t kMidiPropertySet = 0x80000000;      // MIDIPROP_SET
inline constexpr std::uint32_t kMidiPropertyTimeDivision = 0x1;    // MIDIPROP_TIMEDIV
inline constexpr std::uint32_t kMidiPropertyTempo = 0x2;           // MIDIPROP_TEMPO
inline constexpr std::uint32_t kMidiOutOpenMessage = 0x3C7;        // MOM_OPEN
inline constexpr std::uint32_t kMidiOutCloseMessage = 0x3C8;       // MOM_CLOSE
inline constexpr std::uint32_t kMidiOutDoneMessage = 0x3C9;        // MOM_DONE
inline constexpr std::uint32_t kMidiOutPositionCallback = 0x3CA;   // MOM_POSITIONCB

// The completion routine (MIDICALLBACK): stream, message, instance value,
// and the message's two parameters.
using MidiStreamCallback = void(DOZ_PLATFORM_CALLBACK*)(MidiStreamHandle stream,
                                                        std::uint32_t message,
                                                        std::uintptr_t instance,
                                                        std::uintptr_t param1,
                                                        std::uintptr_t param2);

class MidiStreamOutput {
public:
    virtual ~MidiStreamOutput() = default;

    // midiStreamOpen(&stream, &deviceId, 1, callback, instance,
    // CALLBACK_FUNCTION): the stream starts paused.
    virtual std::uint32_t Open(MidiStreamHandle& stream, std::uint32_t& deviceId,
                               MidiStreamCallback callback, std::uintptr_t instance) = 0;
    // midiStreamProperty(stream, {8, value}, MIDIPROP_SET | property) for
    // the time division or the tempo.
    virtual std::uint32_t SetProperty(MidiStreamHandle stream, std::uint32_t property,
                                      std::uint32_t value) = 0;
    virtual std::uint32_t PrepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                        std::uint32_t headerSize) = 0;
    virtual std::uint32_t UnprepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                          std::uint32_t headerSize) = 0;
    virtual std::uint32_t Out(MidiStreamHandle stream, MidiHeader* header,
                              std::uint32_t headerSize) = 0;
    virtual std::uint32_t Restart(MidiStreamHandle stream) = 0;
    virtual std::uint32_t Pause(MidiStreamHandle stream) = 0;
    virtual std::uint32_t Stop(MidiStreamHandle stream) = 0;
    virtual std::uint32_t Close(MidiStreamHandle stream) = 0;
    // midiOutGetErrorTextA into `text` of `size` bytes.
    virtual std::uint32_t GetErrorText(std::uint32_t code, char* text, std::uint32_t size) = 0;
};

// The MIDI stream output of this build.
MidiStreamOutput& DefaultMidiStreamOutput();

}  // namespace doz::platform
