// A piece of music as one time-ordered run of events: what a Standard MIDI
// File and an MDS element have in common once their containers are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace doz::midi {

enum class EventKind : std::uint8_t {
    kShort,  // a channel or system message, packed as stream output takes it
    kTempo,  // microseconds per quarter note
    kLong,   // bytes sent as they are (system exclusive and escapes)
};

struct TimedEvent {
    std::uint64_t tick = 0;  // from the start of the piece
    EventKind kind = EventKind::kShort;
    // kLong: an F0 byte that the input leaves out goes before `bytes` (a
    // MIDI file's SysEx event stores the bytes after its F0).
    bool prefixF0 = false;
    // kShort: status in the low byte, then the data bytes; kTempo: the tempo.
    std::uint32_t value = 0;
    // kLong: the message bytes, pointing into the input, which must outlive
    // the timeline.
    std::span<const std::byte> bytes;
    // Byte offset of the event in its input, for messages.
    std::uint64_t origin = 0;

    std::size_t LongSize() const { return bytes.size() + (prefixF0 ? 1 : 0); }
};

struct Timeline {
    // As in a MIDI file's header: ticks per quarter note, or (top bit set)
    // SMPTE frames per second and ticks per frame.
    std::uint16_t division = 0;
    std::vector<TimedEvent> events;  // in play order, ticks not decreasing
    std::uint64_t endTick = 0;       // the end of the piece, at or after the last event
};

}  // namespace doz::midi
