#include "midi_convert/smf_reader.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "midi_convert/byte_cursor.h"
#include "midi_convert/division.h"
#include "midi_convert/midi_error.h"

namespace doz::midi {
namespace {

constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kEscape = 0xF7;
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint32_t kHeaderTag = 0x4D546864;  // "MThd", read big-endian
constexpr std::uint32_t kTrackTag = 0x4D54726B;   // "MTrk"
constexpr std::size_t kHeaderBytes = 6;

std::string Hex(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// A chunk tag for a message: printable ASCII as it is, other bytes as \xNN.
std::string ShowTag(std::uint32_t tag) {
    std::string shown;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned c = (tag >> shift) & 0xFF;
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            shown += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    return shown;
}

// Channel messages with one data byte: programme change and channel pressure.
bool HasOneDataByte(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0;
}

class TrackReader {
public:
    TrackReader(std::span<const std::byte> chunk, std::uint64_t base, unsigned number,
                std::vector<TimedEvent>& events, std::uint64_t& dropped)
        : track_(chunk, base), number_(number), events_(events), dropped_(dropped) {}

    // Reads every event up to the end of the track; the track's end tick.
    std::uint64_t Read() {
        while (!track_.AtEnd()) {
            eventStart_ = track_.Offset();
            try {
                if (!ReadEvent()) return tick_;
            } catch (const InputCutShort&) {
                Fail("the event runs past the end of the track");
            }
        }
        return tick_;  // no end-of-track event: the track ends with its last event
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw MidiFormatError("track " + std::to_string(number_) + ", byte " +
                              std::to_string(eventStart_) + ": " + what);
    }

    // A variable-length number of at most 4 bytes (up to 0x0FFFFFFF).
    std::uint32_t ReadNumber() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t byte = track_.Byte();
            value = value << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0) return value;
        }
        Fail("a variable-length number runs over 4 bytes");
    }

    std::uint8_t ReadDataByte(std::uint8_t status) {
        const std::uint8_t byte = track_.Byte();
        if (byte >= 0x80) Fail("status " + Hex(status) + " is followed by " + Hex(byte) + ", not a data byte");
        return byte;
    }

    // One event; false at the end-of-track event.
    bool ReadEvent() {
        tick_ += ReadNumber();
        std::uint8_t status = track_.PeekByte();
        if (status < 0x80) {
            if (running_ == 0) {
                Fail("data byte " + Hex(status) + " where a status byte belongs, and no running status is in effect");
            }
            status = running_;
        } else {
            track_.Byte();
        }
        if (status < kSysExStart) {
            running_ = status;
            const std::uint32_t first = ReadDataByte(status);
            const std::uint32_t second = HasOneDataByte(status) ? 0 : ReadDataByte(status);
            Add(EventKind::kShort, status | first << 8 | second << 16);
            return true;
        }
        if (status == kSysExStart || status == kEscape) {
            running_ = 0;
            const auto bytes = track_.Take(ReadNumber());
            if (status == kEscape && bytes.empty()) {
                ++dropped_;  // nothing to send; its delta goes on to the next event
                return true;
            }
            TimedEvent& event = Add(EventKind::kLong, 0);
            event.bytes = bytes;
            event.prefixF0 = status == kSysExStart;
            return true;
        }
        if (status == kMeta) {
            const std::uint8_t type = track_.Byte();
            const auto data = track_.Take(ReadNumber());
            if (type == kMetaEndOfTrack) return false;
            if (type != kMetaTempo) {
                ++dropped_;
                return true;
            }
            if (data.size() != 3) {
                Fail("a tempo event of " + std::to_string(data.size()) + " bytes; a tempo has 3");
            }
            Add(EventKind::kTempo, std::uint32_t(std::uint8_t(data[0])) << 16 |
                                       std::uint32_t(std::uint8_t(data[1])) << 8 |
                                       std::uint32_t(std::uint8_t(data[2])));
            return true;
        }
        Fail("status " + Hex(status) +
             " is a system message, which a MIDI file holds only inside an F7 escape");
    }

    TimedEvent& Add(EventKind kind, std::uint32_t value) {
        TimedEvent& event = events_.emplace_back();
        event.tick = tick_;
        event.kind = kind;
        event.value = value;
        event.origin = eventStart_;
        return event;
    }

    ByteCursor track_;
    unsigned number_;
    std::vector<TimedEvent>& events_;
    std::uint64_t& dropped_;
    std::uint64_t tick_ = 0;
    std::uint64_t eventStart_ = 0;
    std::uint8_t running_ = 0;  // 0: no running status
};

struct Header {
    std::uint16_t format = 0;
    std::uint16_t tracks = 0;
    std::uint16_t division = 0;
};

Header ReadHeader(ByteCursor& file) {
    if (file.Left() < 4 || file.Big32() != kHeaderTag) {
        throw MidiFormatError("not a Standard MIDI File (it does not start with \"MThd\")");
    }
    Header header;
    try {
        const std::uint32_t length = file.Big32();
        if (length < kHeaderBytes) {
            throw MidiFormatError("the header chunk has " + std::to_string(length) + " bytes; it needs " +
                                  std::to_string(kHeaderBytes));
        }
        ByteCursor content(file.Take(length));
        header.format = content.Big16();
        header.tracks = content.Big16();
        header.division = content.Big16();
    } catch (const InputCutShort&) {
        throw MidiFormatError("the header chunk is cut short");
    }
    if (header.format == 2) {
        throw MidiFormatError("format 2 (independent sequences) does not play as one stream; only "
                              "formats 0 and 1 do");
    }
    if (header.format > 2) throw MidiFormatError("unknown format " + std::to_string(header.format));
    if (header.tracks == 0) throw MidiFormatError("the header announces no tracks");
    CheckDivision(header.division);
    return header;
}

}  // namespace

StandardMidiFile ReadStandardMidiFile(std::span<const std::byte> bytes) {
    ByteCursor file(bytes);
    const Header header = ReadHeader(file);
    StandardMidiFile result;
    result.format = header.format;
    result.tracks = header.tracks;
    result.timeline.division = header.division;
    std::vector<TimedEvent>& events = result.timeline.events;

    unsigned found = 0;
    while (found < header.tracks) {
        if (file.AtEnd()) {
            throw MidiFormatError("the header announces " + std::to_string(header.tracks) +
                                  " tracks, but the file ends after " + std::to_string(found));
        }
        const std::uint64_t chunkStart = file.Offset();
        if (file.Left() < 8) {
            throw MidiFormatError("byte " + std::to_string(chunkStart) +
                                  ": the file ends inside a chunk header");
        }
        const std::uint32_t tag = file.Big32();
        const std::uint32_t length = file.Big32();
        if (length > file.Left()) {
            const std::string chunk = tag == kTrackTag ? "track " + std::to_string(found + 1)
                                                       : "the chunk \"" + ShowTag(tag) + "\"";
            throw MidiFormatError(chunk + " at byte " + std::to_string(chunkStart) + " announces " +
                                  std::to_string(length) + " bytes, but only " +
                                  std::to_string(file.Left()) + " are left in the file");
        }
        const std::uint64_t contentStart = file.Offset();
        const auto content = file.Take(length);
        if (tag != kTrackTag) continue;  // other chunks are skipped, as the format asks
        ++found;
        const std::uint64_t end =
            TrackReader(content, contentStart, found, events, result.droppedEvents).Read();
        result.timeline.endTick = std::max(result.timeline.endTick, end);
    }
    // Each track's events are in order already; a stable sort by tick keeps
    // the order of the tracks, and of the events in a track, at equal ticks.
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
    return result;
}

}  // namespace doz::midi
