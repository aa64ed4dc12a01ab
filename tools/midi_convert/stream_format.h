// The MDS file and the stream-buffer events inside it, as MIDI stream
// output takes them: every number 32-bit little-endian, every event a
// delta time, a stream identifier and an event word, long events followed by
// their bytes padded to a multiple of 4.
#pragma once

#include <cstddef>
#include <cstdint>

namespace doz::midi {

// The event word: its top byte is the event type, the low 24 bits its value.
inline constexpr std::uint8_t kEventShortMessage = 0x00;
inline constexpr std::uint8_t kEventTempo = 0x01;
inline constexpr std::uint8_t kEventNop = 0x02;
inline constexpr std::uint8_t kEventLongMessage = 0x80;
inline constexpr std::uint8_t kEventComment = 0x82;
inline constexpr std::uint8_t kEventVersion = 0x84;
// Flag bits of the type byte: the event is long (bytes follow), the device
// calls back when it plays the event.
inline constexpr std::uint8_t kEventLongFlag = 0x80;
inline constexpr std::uint8_t kEventCallbackFlag = 0x40;
inline constexpr std::uint32_t kEventValueMask = 0x00FFFFFF;

inline constexpr std::size_t kEventHeaderBytes = 12;  // delta, stream identifier, event word

// Stream output refuses buffers of 64 KiB and more; events are 4-byte aligned.
inline constexpr std::uint32_t kLargestStreamBuffer = 65532;
inline constexpr std::uint32_t kSmallestStreamBuffer = kEventHeaderBytes;
inline constexpr std::uint32_t kDefaultStreamBuffer = 4096;

// The file: "RIFF" length "MIDS", "fmt " F {time format, buffer size,
// flags}, "data" length, record count, records {tick, byte count, events}.
inline constexpr std::uint32_t kFormatChunkBytes = 12;
inline constexpr std::size_t kRecordHeaderBytes = 8;

constexpr std::size_t PaddedToWord(std::size_t size) { return (size + 3) / 4 * 4; }

constexpr std::uint32_t Tag(const char (&text)[5]) {
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

}  // namespace doz::midi
