// Failures of reading or writing MIDI data. The texts are plain ASCII and
// name the place in the input (track, record, byte offset); the caller puts
// the file or element name in front.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace doz::midi {

class MidiFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One event needs more room than a stream buffer of the chosen size.
class EventTooLargeError : public MidiFormatError {
public:
    EventTooLargeError(const std::string& text, std::uint32_t neededBytes)
        : MidiFormatError(text), neededBytes_(neededBytes) {}
    // The smallest buffer size that holds the event.
    std::uint32_t NeededBytes() const { return neededBytes_; }

private:
    std::uint32_t neededBytes_;
};

}  // namespace doz::midi
