// Reading an MDS element as the timeline that stream output plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "midi_convert/timeline.h"

namespace doz::midi {

struct MdsFile {
    std::uint32_t timeFormat = 0;
    std::uint32_t bufferSize = 0;  // the maximum buffer size of the format chunk
    std::uint32_t flags = 0;
    std::uint32_t records = 0;
    std::uint64_t streamEvents = 0;  // every event of every record, NOPs and comments included
    Timeline timeline;
};

// Reads `element` as the player takes it: "RIFF", its length (not read),
// "MIDS", "fmt " with its length F, then "data" right after the F bytes,
// its length (not read), the record count and the records back to back.
// Tick positions and the flags word are not used: the records play one
// after the other, every event with its stream identifier. Short messages
// become kShort, MEVT_TEMPO kTempo, MEVT_LONGMSG kLong; NOPs, comments,
// version events and empty long messages add only their time, and the
// callback flag is ignored. Bytes after the last record are not read.
// MidiFormatError saying what and where for a wrong tag, a format chunk of
// fewer than 8 bytes, a time format that is no MIDI file division, a record
// or event that runs past the element or its record, a record larger than
// the maximum buffer size, an unknown event type, and short messages that
// stream output cannot send (no status byte, SysEx status, data bytes
// above 0x7F). The timeline's long events point into `element`.
MdsFile ReadMds(std::span<const std::byte> element);

}  // namespace doz::midi
