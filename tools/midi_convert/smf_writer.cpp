#include "midi_convert/smf_writer.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>

#include "midi_convert/midi_error.h"
#include "midi_convert/short_message.h"

namespace doz::midi {
namespace {

constexpr std::uint32_t kLargestDelta = 0x0FFFFFFF;
constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kEscape = 0xF7;
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kMetaText = 0x01;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;

class TrackWriter {
public:
    void Event(const TimedEvent& event) {
        switch (event.kind) {
        case EventKind::kShort:
            Short(event);
            return;
        case EventKind::kTempo:
            Delta(event.tick);
            Bytes({kMeta, kMetaTempo, 3, std::uint8_t(event.value >> 16), std::uint8_t(event.value >> 8),
                   std::uint8_t(event.value)});
            return;
        case EventKind::kLong:
            Long(event);
            return;
        }
    }

    void End(std::uint64_t tick) {
        Delta(std::max(tick, lastTick_));
        Bytes({kMeta, kMetaEndOfTrack, 0});
    }

    const std::vector<std::byte>& Content() const { return bytes_; }

private:
    void Short(const TimedEvent& event) {
        const std::uint8_t status = event.value & 0xFF;
        if (status < 0x80 || status == kSysExStart || status == kEscape) {
            throw MidiFormatError("the short message at byte " + std::to_string(event.origin) +
                                  " has no status byte a MIDI file can hold");
        }
        const int dataBytes = DataBytesOf(status);
        Delta(event.tick);
        // System messages have no event of their own in a MIDI file: they
        // go inside an escape.
        if (status >= 0xF0) {
            Byte(kEscape);
            Number(std::uint32_t(1 + dataBytes));
        }
        Byte(status);
        for (int i = 1; i <= dataBytes; ++i) Byte(std::uint8_t(event.value >> (8 * i)));
    }

    void Long(const TimedEvent& event) {
        const std::size_t size = event.LongSize();
        if (size == 0) return;  // nothing to send: time only
        Delta(event.tick);
        std::span<const std::byte> rest = event.bytes;
        if (event.prefixF0 || std::uint8_t(rest[0]) == kSysExStart) {
            if (!event.prefixF0) rest = rest.subspan(1);
            Byte(kSysExStart);
        } else {
            Byte(kEscape);
        }
        Number(std::uint32_t(rest.size()));
        bytes_.insert(bytes_.end(), rest.begin(), rest.end());
    }

    // The delta time up to `tick`; gaps too long for one delta are bridged
    // with empty text events.
    void Delta(std::uint64_t tick) {
        std::uint64_t gap = tick - lastTick_;
        while (gap > kLargestDelta) {
            Number(kLargestDelta);
            Bytes({kMeta, kMetaText, 0});
            gap -= kLargestDelta;
        }
        Number(std::uint32_t(gap));
        lastTick_ = tick;
    }

    // A variable-length number (at most 0x0FFFFFFF).
    void Number(std::uint32_t value) {
        std::uint8_t groups[4];
        int count = 0;
        do {
            groups[count++] = value & 0x7F;
            value >>= 7;
        } while (value != 0 && count < 4);
        while (count > 1) Byte(groups[--count] | 0x80);
        Byte(groups[0]);
    }

    void Byte(std::uint8_t value) { bytes_.push_back(std::byte{value}); }
    void Bytes(std::initializer_list<std::uint8_t> values) {
        for (const std::uint8_t value : values) Byte(value);
    }

    std::vector<std::byte> bytes_;
    std::uint64_t lastTick_ = 0;
};

void PutBig(std::vector<std::byte>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(std::byte(value >> (8 * i)));
}

}  // namespace

std::vector<std::byte> BuildStandardMidiFile(const Timeline& timeline) {
    TrackWriter track;
    for (const TimedEvent& event : timeline.events) track.Event(event);
    track.End(timeline.endTick);
    const std::vector<std::byte>& content = track.Content();
    if (content.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw MidiFormatError("the track would be larger than its 32-bit length allows");
    }
    std::vector<std::byte> file;
    file.reserve(22 + content.size());
    for (const char c : {'M', 'T', 'h', 'd'}) file.push_back(std::byte(c));
    PutBig(file, 6, 4);
    PutBig(file, 0, 2);  // format 0
    PutBig(file, 1, 2);  // one track
    PutBig(file, timeline.division, 2);
    for (const char c : {'M', 'T', 'r', 'k'}) file.push_back(std::byte(c));
    PutBig(file, std::uint32_t(content.size()), 4);
    file.insert(file.end(), content.begin(), content.end());
    return file;
}

}  // namespace doz::midi
