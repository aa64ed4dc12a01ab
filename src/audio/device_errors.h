// The messages of failed wave and MIDI output calls, with the platform's text
// for the result code when it has one.
#pragma once

#include <cstdint>

#include "platform/midi_stream_output.h"
#include "platform/wave_output.h"

namespace doz::audio {

// "%s: %s" (call, text), or "%s: エラー %d (WaveOutError: エラー %d)" when the
// text query fails.
[[noreturn]] void RaiseWaveError(platform::WaveOutput& output, const char* call,
                                 std::uint32_t code);
// "%s: %s: %s" (piece, call, text), or
// "%s: %s: エラー %d (MidiOutError: エラー %d)" when the text query fails.
[[noreturn]] void RaiseMidiError(platform::MidiStreamOutput& output, const char* piece,
                                 const char* call, std::uint32_t code);

// Results that mean "there is no device": the system's answer for a device
// number it does not know, and what systems without any driver or MIDI port
// answer instead (no driver, MIDIERR_NODEVICE, and the mapper's
// MIDIERR_INVALIDSETUP, which Wine gives when it has no MIDI port).
bool IsNoWaveDevice(std::uint32_t result);
bool IsNoMidiDevice(std::uint32_t result);

}  // namespace doz::audio
