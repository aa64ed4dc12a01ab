// The MDS element a piece of music is played from: "RIFF", its length,
// "MIDS", "fmt " with the time format, the maximum buffer size and flags,
// then "data" with B buffer records (tick, N, N event bytes), with nothing
// between the chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace doz::audio {

struct MdsElement {
    std::uint32_t timeFormat = 0;      // handed whole to the stream as its time division
    std::uint32_t maxBufferSize = 0;   // size of every stream buffer
    std::uint32_t recordCount = 0;     // B
    std::span<const std::byte> records;  // exactly the B records, back to back
};

// The part of the format chunk that is read: time format and maximum
// buffer size.
inline constexpr std::size_t kMinimumMdsFormatSize = 8;

// Finds the chunks of `element` (all of its bytes) and checks every record:
// each lies inside the element and fits into one stream buffer. Raises the
// element's message, formatted with `name`, otherwise.
MdsElement ParseMdsElement(std::span<const std::byte> element, const char* name);

// Reads the records of a checked element one after the other.
class MdsRecordCursor {
public:
    MdsRecordCursor() = default;
    explicit MdsRecordCursor(std::span<const std::byte> records) : records_(records) {}
    // The event bytes of the next record. Only for elements that
    // ParseMdsElement accepted, at most recordCount times per pass.
    std::span<const std::byte> Next();

private:
    std::span<const std::byte> records_;
    std::size_t offset_ = 0;
};

}  // namespace doz::audio
