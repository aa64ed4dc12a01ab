// The MIDI stream output of the native build: the engine over FluidSynth,
// playing into the process's sound output.
#include "platform/midi_stream_output.h"
#include "platform/posix/audio/sound_output.h"
#include "platform/posix/midi/fluid_synth.h"
#include "platform/posix/midi/midi_stream_engine.h"

namespace doz::platform {

MidiStreamOutput& DefaultMidiStreamOutput() {
    // The sound output is made first, so it outlives the engine.
    static posix::midi::MidiStreamEngine engine(posix::audio::ProcessSoundOutput(),
                                                posix::midi::FluidSynth::Create);
    return engine;
}

}  // namespace doz::platform
