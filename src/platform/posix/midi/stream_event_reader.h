// Reading the events of a MIDI stream buffer: a run of MIDIEVENT records,
// each a delta time, a stream identifier and an event word, long events
// followed by their bytes padded to a multiple of 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace doz::platform::posix::midi {

// The type byte of the event word (its top 8 bits).
inline constexpr std::uint8_t kShortMessageEvent = 0x00;  // MEVT_SHORTMSG
inline constexpr std::uint8_t kTempoEvent = 0x01;         // MEVT_TEMPO
inline constexpr std::uint8_t kNopEvent = 0x02;           // MEVT_NOP
inline constexpr std::uint8_t kLongMessageEvent = 0x80;   // MEVT_LONGMSG
inline constexpr std::uint8_t kCommentEvent = 0x82;       // MEVT_COMMENT
inline constexpr std::uint8_t kVersionEvent = 0x84;       // MEVT_VERSION
inline constexpr std::uint8_t kLongEventFlag = 0x80;      // MEVT_F_LONG
inline constexpr std::uint8_t kCallbackEventFlag = 0x40;  // MEVT_F_CALLBACK (>> 24)

inline constexpr std::size_t kStreamEventHeaderBytes = 12;

struct StreamEvent {
    std::uint32_t offset = 0;  // of the event in its buffer
    std::uint32_t delta = 0;   // ticks after the event before it
    std::uint8_t type = 0;     // the type byte without the callback flag
    bool callback = false;     // MEVT_F_CALLBACK: a MOM_POSITIONCB notice follows it
    std::uint32_t value = 0;   // the low 24 bits of the event word
    std::span<const std::byte> bytes;  // long events: their `value` bytes
    std::uint32_t next = 0;    // offset of the event after this one

    bool IsLong() const { return (type & kLongEventFlag) != 0; }
};

// The event at `offset` of `buffer` (the buffer's recorded bytes), or
// nothing when fewer than 12 bytes remain there or a long event's bytes run
// past the end. The padding after the last long event may be missing.
std::optional<StreamEvent> ReadStreamEvent(std::span<const std::byte> buffer,
                                           std::uint32_t offset);

}  // namespace doz::platform::posix::midi
