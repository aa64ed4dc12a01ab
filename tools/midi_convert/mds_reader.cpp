#include "midi_convert/mds_reader.h"

#include <cstdio>
#include <string>

#include "midi_convert/byte_cursor.h"
#include "midi_convert/division.h"
#include "midi_convert/midi_error.h"
#include "midi_convert/short_message.h"
#include "midi_convert/stream_format.h"

namespace doz::midi {
namespace {

std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, unsigned(value));
    return text;
}

struct FormatChunk {
    std::uint32_t timeFormat = 0;
    std::uint32_t bufferSize = 0;
    std::uint32_t flags = 0;
    std::uint32_t records = 0;
};

FormatChunk ReadHeader(ByteCursor& element) {
    FormatChunk format;
    try {
        if (element.Left() < 4 || element.Little32() != Tag("RIFF")) throw MidiFormatError("not a RIFF file");
        element.Little32();  // RIFF length: not read by the player
        if (element.Little32() != Tag("MIDS")) throw MidiFormatError("not a MDS file (the form type is not \"MIDS\")");
        if (element.Little32() != Tag("fmt ")) throw MidiFormatError("no fmt chunk");
        const std::uint32_t length = element.Little32();
        if (length < 8) {
            throw MidiFormatError("the fmt chunk holds " + std::to_string(length) +
                                  " bytes; the time format and the buffer size need 8");
        }
        ByteCursor content(element.Take(length));
        format.timeFormat = content.Little32();
        format.bufferSize = content.Little32();
        if (content.Left() >= 4) format.flags = content.Little32();
        if (element.Little32() != Tag("data")) throw MidiFormatError("no data chunk");
        element.Little32();  // data length: not read by the player
        format.records = element.Little32();
    } catch (const InputCutShort&) {
        throw MidiFormatError("the element ends inside its header, at byte " +
                              std::to_string(element.Offset()) + " of " +
                              std::to_string(element.Offset() + element.Left()));
    }
    if (format.timeFormat > 0xFFFF) {
        throw MidiFormatError("the time format " + Hex(format.timeFormat, 8) +
                              " has bits above the low 16, which a MIDI file's division cannot hold");
    }
    CheckDivision(std::uint16_t(format.timeFormat));
    return format;
}

class RecordReader {
public:
    RecordReader(ByteCursor record, std::uint64_t number, Timeline& timeline, std::uint64_t& tick,
                 std::uint64_t& streamEvents)
        : record_(record), number_(number), timeline_(timeline), tick_(tick), streamEvents_(streamEvents) {}

    void Read() {
        while (!record_.AtEnd()) {
            eventStart_ = record_.Offset();
            try {
                ReadEvent();
            } catch (const InputCutShort&) {
                Fail("the event runs past the end of the record");
            }
            ++streamEvents_;
        }
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw MidiFormatError("record " + std::to_string(number_) + ", byte " +
                              std::to_string(eventStart_) + ": " + what);
    }

    void ReadEvent() {
        tick_ += record_.Little32();
        record_.Little32();  // stream identifier: passed to the device as it is
        const std::uint32_t word = record_.Little32();
        const std::uint8_t type = std::uint8_t(word >> 24) & ~kEventCallbackFlag;
        const std::uint32_t value = word & kEventValueMask;
        if ((type & kEventLongFlag) != 0) {
            const auto bytes = record_.Take(value);
            record_.Take(PaddedToWord(value) - value);
            if (type == kEventLongMessage) {
                if (!bytes.empty()) Add(EventKind::kLong, 0).bytes = bytes;
            } else if (type != kEventComment && type != kEventVersion) {
                Fail("unknown long event type " + Hex(type, 2));
            }
            return;
        }
        switch (type) {
        case kEventShortMessage:
            Add(EventKind::kShort, CheckedShortMessage(value));
            return;
        case kEventTempo:
            Add(EventKind::kTempo, value);
            return;
        case kEventNop:
            return;
        default:
            Fail("unknown event type " + Hex(type, 2));
        }
    }

    // The message with the bytes its status does not use cleared.
    std::uint32_t CheckedShortMessage(std::uint32_t value) const {
        const std::uint8_t status = value & 0xFF;
        const std::string shown = "the short message " + Hex(value, 6);
        if (status < 0x80) Fail(shown + " has no status byte; stream output refuses it");
        if (status == 0xF0 || status == 0xF7) {
            Fail(shown + " has status " + Hex(status, 2) + ", which only a long message can carry");
        }
        const int dataBytes = DataBytesOf(status);
        std::uint32_t message = status;
        for (int i = 1; i <= dataBytes; ++i) {
            const std::uint32_t data = value >> (8 * i) & 0xFF;
            if (data >= 0x80) Fail(shown + " has a data byte above 0x7F");
            message |= data << (8 * i);
        }
        return message;
    }

    TimedEvent& Add(EventKind kind, std::uint32_t value) {
        TimedEvent& event = timeline_.events.emplace_back();
        event.tick = tick_;
        event.kind = kind;
        event.value = value;
        event.origin = eventStart_;
        return event;
    }

    ByteCursor record_;
    std::uint64_t number_;
    Timeline& timeline_;
    std::uint64_t& tick_;
    std::uint64_t& streamEvents_;
    std::uint64_t eventStart_ = 0;
};

}  // namespace

MdsFile ReadMds(std::span<const std::byte> bytes) {
    ByteCursor element(bytes);
    const FormatChunk format = ReadHeader(element);
    MdsFile result;
    result.timeFormat = format.timeFormat;
    result.bufferSize = format.bufferSize;
    result.flags = format.flags;
    result.records = format.records;
    result.timeline.division = std::uint16_t(format.timeFormat);

    std::uint64_t tick = 0;
    for (std::uint64_t number = 1; number <= format.records; ++number) {
        const std::string label = "record " + std::to_string(number) + " of " + std::to_string(format.records);
        const std::uint64_t start = element.Offset();
        if (element.Left() < kRecordHeaderBytes) {
            throw MidiFormatError(label + " at byte " + std::to_string(start) +
                                  ": the element ends inside the record header");
        }
        element.Little32();  // tick position: not used by the player
        const std::uint32_t length = element.Little32();
        if (length > element.Left()) {
            throw MidiFormatError(label + " at byte " + std::to_string(start) + " announces " +
                                  std::to_string(length) + " bytes, but only " +
                                  std::to_string(element.Left()) + " are left in the element");
        }
        if (length > format.bufferSize) {
            throw MidiFormatError(label + " at byte " + std::to_string(start) + " holds " +
                                  std::to_string(length) + " bytes, more than the maximum buffer size of " +
                                  std::to_string(format.bufferSize));
        }
        const std::uint64_t eventsStart = element.Offset();
        RecordReader(ByteCursor(element.Take(length), eventsStart), number, result.timeline, tick,
                     result.streamEvents)
            .Read();
    }
    result.timeline.endTick = tick;
    return result;
}

}  // namespace doz::midi
