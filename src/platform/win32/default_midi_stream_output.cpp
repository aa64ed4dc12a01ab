#include "platform/midi_stream_output.h"
#include "platform/win32/win32_midi_stream_output.h"

namespace doz::platform {

MidiStreamOutput& DefaultMidiStreamOutput() {
    // Stateless: WINMM keeps the state.
    static win32::Win32MidiStreamOutput output;
    return output;
}

}  // namespace doz::platform
