// Writing a timeline as an MDS file: ready-made stream buffers that MIDI
// stream output plays one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "midi_convert/timeline.h"

namespace doz::midi {

struct MdsImage {
    std::vector<std::byte> bytes;
    std::uint32_t records = 0;
    std::uint64_t events = 0;  // stream events written, a closing NOP included
};

// The MDS file of `timeline`: time format = the division, maximum buffer
// size = `bufferSize` (a multiple of 4 from kSmallestStreamBuffer to
// kLargestStreamBuffer, else std::invalid_argument), flags 0 (every event
// has its stream identifier, 0). Events are cut into records at event
// boundaries, each record as large as `bufferSize` allows and starting at
// the tick where the one before ends; short messages become
// MEVT_SHORTMSG, tempo changes MEVT_TEMPO, long events MEVT_LONGMSG. When
// the piece ends after its last event, or has none, a MEVT_NOP at the end
// keeps its length, so there is always at least one record.
// EventTooLargeError when one event does not fit in `bufferSize`;
// MidiFormatError when the piece is longer than 32-bit tick positions reach.
MdsImage BuildMds(const Timeline& timeline, std::uint32_t bufferSize);

}  // namespace doz::midi
