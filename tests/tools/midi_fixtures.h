// Building Standard MIDI Files and MDS files byte by byte for the tests, and
// decoding MDS files independently of the converter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <vector>

namespace doz::test {

using ByteList = std::vector<std::uint8_t>;

// A variable-length number of a MIDI file.
ByteList VariableLength(std::uint32_t value);

// A track's content: events appended as delta time plus bytes.
class TrackBuilder {
public:
    TrackBuilder& Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes);
    TrackBuilder& Event(std::uint32_t delta, const ByteList& bytes);
    // An F0 event (`body` is what follows F0: the bytes and the closing F7).
    TrackBuilder& SysEx(std::uint32_t delta, const ByteList& body);
    TrackBuilder& Tempo(std::uint32_t delta, std::uint32_t microseconds);
    TrackBuilder& Text(std::uint32_t delta, const char* text);
    TrackBuilder& End(std::uint32_t delta);
    const ByteList& Bytes() const { return bytes_; }

private:
    ByteList bytes_;
};

// "MThd" with format, track count and division, then one "MTrk" per track.
std::vector<std::byte> MidiFile(std::uint16_t format, std::uint16_t division,
                                const std::vector<TrackBuilder>& tracks);
// The same with the header's track count given apart (for broken files).
std::vector<std::byte> MidiFile(std::uint16_t format, std::uint16_t division, std::uint16_t trackCount,
                                const std::vector<ByteList>& trackContents);

// One stream event of an MDS record.
struct StreamEvent {
    std::uint32_t delta = 0;
    std::uint32_t streamId = 0;
    std::uint32_t word = 0;
    ByteList bytes;  // long events: the bytes, padding included
    bool operator==(const StreamEvent&) const = default;
};

void PrintTo(const StreamEvent& event, std::ostream* out);

struct StreamRecord {
    std::uint32_t tick = 0;
    std::uint32_t length = 0;
    std::vector<StreamEvent> events;
};

struct DecodedMds {
    std::uint32_t timeFormat = 0;
    std::uint32_t bufferSize = 0;
    std::uint32_t flags = 0;
    std::uint32_t riffLength = 0;
    std::uint32_t dataLength = 0;
    std::vector<StreamRecord> records;
};

// Decodes a well-formed MDS file with a 12-byte format chunk; fails the
// running test (and returns what it has) on anything else.
DecodedMds DecodeMds(const std::vector<std::byte>& bytes);

// An MDS file: the given format content and records of raw event bytes.
std::vector<std::byte> MdsFile(const ByteList& formatContent, const std::vector<ByteList>& records);
// Format content {time format, buffer size, flags}.
ByteList FormatContent(std::uint32_t timeFormat, std::uint32_t bufferSize, std::uint32_t flags = 0);
// Little-endian words as bytes.
ByteList Words(std::initializer_list<std::uint32_t> words);

StreamEvent ShortEvent(std::uint32_t delta, std::uint32_t message);
StreamEvent TempoEvent(std::uint32_t delta, std::uint32_t microseconds);
StreamEvent NopEvent(std::uint32_t delta);
// A MEVT_LONGMSG with `bytes`, padded.
StreamEvent LongEvent(std::uint32_t delta, const ByteList& bytes);

// Every event of every record, in order.
std::vector<StreamEvent> AllEvents(const DecodedMds& mds);

}  // namespace doz::test
