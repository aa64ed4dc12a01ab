// Stream buffers for tests of MIDI stream output: built event by event, or
// taken from the records of an MDS file; and headers that own their data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "platform/midi_stream_output.h"

namespace doz::test {

class StreamBufferBuilder {
public:
    // A short message: status, data 1, data 2 packed in the event word.
    StreamBufferBuilder& Short(std::uint32_t delta, std::uint8_t status, std::uint8_t data1 = 0,
                               std::uint8_t data2 = 0, bool callback = false);
    StreamBufferBuilder& Tempo(std::uint32_t delta, std::uint32_t tempo);
    StreamBufferBuilder& Nop(std::uint32_t delta, bool callback = false);
    // A long event of `type` (0x80 MEVT_LONGMSG, 0x82 comment, 0x84
    // version) with its bytes, padded to a multiple of 4.
    StreamBufferBuilder& Long(std::uint32_t delta, std::uint8_t type,
                              std::initializer_list<std::uint8_t> bytes, bool callback = false);
    StreamBufferBuilder& Word(std::uint32_t word);

    std::vector<std::byte> Bytes() const { return bytes_; }

private:
    StreamBufferBuilder& Event(std::uint32_t delta, std::uint32_t word);
    std::vector<std::byte> bytes_;
};

// The time format word and the records of an MDS file (checked: the test
// data are well formed).
struct MdsRecords {
    std::uint32_t timeFormat = 0;
    std::uint32_t bufferSize = 0;
    std::vector<std::vector<std::byte>> records;
};
MdsRecords SplitMds(std::span<const std::byte> file);

// A header with a data block of its own, as a player makes them.
struct OwnedHeader {
    explicit OwnedHeader(std::vector<std::byte> bytes, std::size_t bufferLength = 0);
    std::vector<std::byte> data;
    platform::MidiHeader header;
};
std::vector<std::unique_ptr<OwnedHeader>> MakeHeaders(const std::vector<std::vector<std::byte>>& buffers);

}  // namespace doz::test
