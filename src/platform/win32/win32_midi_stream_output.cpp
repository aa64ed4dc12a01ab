#include "platform/win32/win32_midi_stream_output.h"

#include <cstddef>

#include "platform/mm_result.h"
#include "platform/win32/native_handles.h"
#include "platform/win32/win32_api.h"

namespace doz::platform::win32 {
namespace {

static_assert(sizeof(MidiHeader) == sizeof(MIDIHDR));
static_assert(offsetof(MidiHeader, data) == offsetof(MIDIHDR, lpData));
static_assert(offsetof(MidiHeader, bufferLength) == offsetof(MIDIHDR, dwBufferLength));
static_assert(offsetof(MidiHeader, bytesRecorded) == offsetof(MIDIHDR, dwBytesRecorded));
static_assert(offsetof(MidiHeader, user) == offsetof(MIDIHDR, dwUser));
static_assert(offsetof(MidiHeader, flags) == offsetof(MIDIHDR, dwFlags));
static_assert(offsetof(MidiHeader, next) == offsetof(MIDIHDR, lpNext));
static_assert(offsetof(MidiHeader, reserved) == offsetof(MIDIHDR, reserved));
static_assert(offsetof(MidiHeader, offset) == offsetof(MIDIHDR, dwOffset));
static_assert(offsetof(MidiHeader, reservedWords) == offsetof(MIDIHDR, dwReserved));
static_assert(kMidiHeaderDone == MHDR_DONE && kMidiHeaderPrepared == MHDR_PREPARED &&
              kMidiHeaderInQueue == MHDR_INQUEUE && kMidiHeaderIsStream == MHDR_ISSTRM);
static_assert(kMidiMapper == MIDI_MAPPER && kCallbackFunction == CALLBACK_FUNCTION);
static_assert(kMidiPropertySet == MIDIPROP_SET && kMidiPropertyTimeDivision == MIDIPROP_TIMEDIV &&
              kMidiPropertyTempo == MIDIPROP_TEMPO);
static_assert(kMidiOutOpenMessage == MOM_OPEN && kMidiOutCloseMessage == MOM_CLOSE &&
              kMidiOutDoneMessage == MOM_DONE && kMidiOutPositionCallback == MOM_POSITIONCB);

MIDIHDR* ToNative(MidiHeader* header) { return reinterpret_cast<MIDIHDR*>(header); }

// The header calls take the stream handle where an output handle goes.
HMIDIOUT AsOutput(MidiStreamHandle stream) { return reinterpret_cast<HMIDIOUT>(win32::ToNative(stream)); }

}  // namespace

std::uint32_t Win32MidiStreamOutput::Open(MidiStreamHandle& stream, std::uint32_t& deviceId,
                                          MidiStreamCallback callback,
                                          std::uintptr_t instance) {
    const bool mapper = deviceId == kMidiMapper;
    if (mapper && mapperWithoutPort_.load()) {
        stream = kNoMidiStream;
        return MIDIERR_INVALIDSETUP;
    }
    HMIDISTRM native = nullptr;
    UINT device = deviceId;
    const MMRESULT result = ::midiStreamOpen(&native, &device, 1,
                                             reinterpret_cast<DWORD_PTR>(callback), instance,
                                             CALLBACK_FUNCTION);
    deviceId = device;
    if (result == MIDIERR_INVALIDSETUP && mapper) mapperWithoutPort_.store(true);
    // Wine writes a handle value even when the open fails (0x8000 when it
    // has no MIDI device): a failed open leaves none behind.
    stream = result == MMSYSERR_NOERROR ? FromNative(native) : kNoMidiStream;
    return result;
}

std::uint32_t Win32MidiStreamOutput::SetProperty(MidiStreamHandle stream, std::uint32_t property,
                                                 std::uint32_t value) {
    // MIDIPROPTIMEDIV and MIDIPROPTEMPO have the same layout: size, value.
    MIDIPROPTEMPO record{sizeof record, value};
    static_assert(sizeof(MIDIPROPTEMPO) == sizeof(MIDIPROPTIMEDIV));
    return ::midiStreamProperty(ToNative(stream), reinterpret_cast<LPBYTE>(&record),
                                MIDIPROP_SET | property);
}

std::uint32_t Win32MidiStreamOutput::PrepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                                   std::uint32_t headerSize) {
    return ::midiOutPrepareHeader(AsOutput(stream), ToNative(header), headerSize);
}

std::uint32_t Win32MidiStreamOutput::UnprepareHeader(MidiStreamHandle stream, MidiHeader* header,
                                                     std::uint32_t headerSize) {
    return ::midiOutUnprepareHeader(AsOutput(stream), ToNative(header), headerSize);
}

std::uint32_t Win32MidiStreamOutput::Out(MidiStreamHandle stream, MidiHeader* header,
                                         std::uint32_t headerSize) {
    return ::midiStreamOut(ToNative(stream), ToNative(header), headerSize);
}

std::uint32_t Win32MidiStreamOutput::Restart(MidiStreamHandle stream) {
    return ::midiStreamRestart(ToNative(stream));
}

std::uint32_t Win32MidiStreamOutput::Pause(MidiStreamHandle stream) {
    return ::midiStreamPause(ToNative(stream));
}

std::uint32_t Win32MidiStreamOutput::Stop(MidiStreamHandle stream) {
    return ::midiStreamStop(ToNative(stream));
}

std::uint32_t Win32MidiStreamOutput::Close(MidiStreamHandle stream) {
    return ::midiStreamClose(ToNative(stream));
}

std::uint32_t Win32MidiStreamOutput::GetErrorText(std::uint32_t code, char* text,
                                                  std::uint32_t size) {
    return ::midiOutGetErrorTextA(code, text, size);
}

}  // namespace doz::platform::win32
