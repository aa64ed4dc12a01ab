// Short MIDI messages packed as stream output takes them: the status in the
// low byte, then the data bytes.
#pragma once

#include <cstdint>

namespace doz::midi {

// How many data bytes follow `status` (0x80-0xFF): one for programme change
// and channel pressure, two for the other channel messages, and for system
// messages as many as each one has (none for the undefined F4 and F5 and
// for real-time messages).
constexpr int DataBytesOf(std::uint8_t status) {
    if (status < 0xF0) return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    if (status == 0xF2) return 2;
    if (status == 0xF1 || status == 0xF3) return 1;
    return 0;
}

}  // namespace doz::midi
