// Reading a Standard MIDI File of format 0 or 1 as one timeline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "midi_convert/timeline.h"

namespace doz::midi {

struct StandardMidiFile {
    std::uint16_t format = 0;
    std::uint16_t tracks = 0;
    // Meta events other than tempo changes, and empty escapes: they do not
    // sound, so the timeline leaves them out (their times stay in the
    // following events' ticks).
    std::uint64_t droppedEvents = 0;
    Timeline timeline;
};

// Reads `file`. Every track's events are merged into one run in time order;
// events at the same tick keep the order of their tracks in the file, and
// within a track their own order. Channel messages (running status
// expanded) become kShort, tempo meta events kTempo, SysEx events kLong with
// their F0 restored, F7 escapes kLong with their bytes as they are. A track
// ends at its end-of-track event (bytes after it are not read) or, without
// one, at its last event; the timeline ends where the last track ends.
// Meta events keep the running status; SysEx events and escapes cancel it.
// Chunks other than "MThd" and "MTrk" are skipped; bytes after the last
// announced track are not read. MidiFormatError saying what and where for
// anything else: format 2, a bad division, a chunk or event cut short, a
// data byte without running status, a status byte where a data byte belongs,
// system messages outside an escape, a tempo event that is not 3 bytes.
// The timeline's long events point into `file`.
StandardMidiFile ReadStandardMidiFile(std::span<const std::byte> file);

}  // namespace doz::midi
