// Writing a timeline as a Standard MIDI File.
#pragma once

#include <cstddef>
#include <vector>

#include "midi_convert/timeline.h"

namespace doz::midi {

// A format-0 file with one track holding `timeline`: division as given,
// channel messages with their status byte each (no running status), tempo
// changes as tempo meta events, long events that start with F0 as SysEx
// events and other long events and system messages as F7 escapes, and the
// end-of-track event at the timeline's end. A gap longer than a delta time
// can hold (0x0FFFFFFF ticks) is bridged with empty text meta events.
// MidiFormatError for a short message without a status byte or with a
// SysEx status, and for a track too long for its 32-bit length.
std::vector<std::byte> BuildStandardMidiFile(const Timeline& timeline);

}  // namespace doz::midi
