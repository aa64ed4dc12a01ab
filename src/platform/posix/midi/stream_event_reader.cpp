#include "platform/posix/midi/stream_event_reader.h"

#include <algorithm>

namespace doz::platform::posix::midi {
namespace {

std::uint32_t WordAt(std::span<const std::byte> bytes, std::size_t offset) {
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
           std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

}  // namespace

std::optional<StreamEvent> ReadStreamEvent(std::span<const std::byte> buffer,
                                           std::uint32_t offset) {
    if (offset > buffer.size() || buffer.size() - offset < kStreamEventHeaderBytes) return std::nullopt;
    StreamEvent event;
    event.offset = offset;
    event.delta = WordAt(buffer, offset);
    // The stream identifier (offset + 4) matters only to streams over
    // several devices; this output has one.
    const std::uint32_t word = WordAt(buffer, offset + 8);
    const auto typeByte = std::uint8_t(word >> 24);
    event.type = std::uint8_t(typeByte & ~kCallbackEventFlag);
    event.callback = (typeByte & kCallbackEventFlag) != 0;
    event.value = word & 0x00FFFFFF;
    const std::size_t body = std::size_t(offset) + kStreamEventHeaderBytes;
    if (!event.IsLong()) {
        event.next = std::uint32_t(body);
        return event;
    }
    if (buffer.size() - body < event.value) return std::nullopt;
    event.bytes = buffer.subspan(body, event.value);
    const std::size_t padded = (std::size_t(event.value) + 3) / 4 * 4;
    // A buffer is at most 64 KiB, so the offset fits; the padding of the
    // last event may lie past the end, where the next read stops.
    event.next = std::uint32_t(std::min(body + padded, buffer.size()));
    return event;
}

}  // namespace doz::platform::posix::midi
