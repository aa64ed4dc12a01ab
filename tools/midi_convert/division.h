// The time division word of MIDI files and stream output.
#pragma once

#include <cstdint>
#include <string>

namespace doz::midi {

// MidiFormatError unless `division` is 1-32767 ticks per quarter note or an
// SMPTE division of 24, 25, 29 (drop-frame 30) or 30 frames per second with
// at least one tick per frame.
void CheckDivision(std::uint16_t division);

// "480 ticks per quarter note", "SMPTE 25 frames per second, 40 ticks per frame".
std::string DescribeDivision(std::uint16_t division);

}  // namespace doz::midi
