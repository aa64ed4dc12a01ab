#include "midi_convert/mds_writer.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "midi_convert/midi_error.h"
#include "midi_convert/stream_format.h"

namespace doz::midi {
namespace {

constexpr std::uint64_t kLastTick = std::numeric_limits<std::uint32_t>::max();

std::uint32_t EventWord(std::uint8_t type, std::uint32_t value) {
    return std::uint32_t(type) << 24 | (value & kEventValueMask);
}

class MdsBuilder {
public:
    MdsBuilder(std::uint16_t division, std::uint32_t bufferSize) : bufferSize_(bufferSize) {
        Put(Tag("RIFF"));
        Put(0);  // RIFF length, set by Finish
        Put(Tag("MIDS"));
        Put(Tag("fmt "));
        Put(kFormatChunkBytes);
        Put(division);
        Put(bufferSize);
        Put(0);  // flags: stream identifiers present
        Put(Tag("data"));
        dataLengthAt_ = Mark();
        Put(0);
        recordCountAt_ = Mark();
        Put(0);
    }

    void Add(const TimedEvent& event) {
        switch (event.kind) {
        case EventKind::kShort:
            AddEvent(event.tick, EventWord(kEventShortMessage, event.value), event);
            break;
        case EventKind::kTempo:
            AddEvent(event.tick, EventWord(kEventTempo, event.value), event);
            break;
        case EventKind::kLong:
            if (event.LongSize() == 0) return;  // nothing to send: time only
            AddEvent(event.tick, EventWord(kEventLongMessage, std::uint32_t(event.LongSize())), event);
            break;
        }
    }

    void AddNop(std::uint64_t tick) { AddEvent(tick, EventWord(kEventNop, 0), TimedEvent{}); }

    bool Empty() const { return events_ == 0; }
    std::uint64_t LastTick() const { return lastTick_; }

    MdsImage Finish() {
        CloseRecord();
        const std::uint64_t riffLength = bytes_.size() - 8;
        if (riffLength > std::numeric_limits<std::uint32_t>::max()) {
            throw MidiFormatError("the MDS file would be larger than its 32-bit lengths allow");
        }
        Patch(4, std::uint32_t(riffLength));
        Patch(dataLengthAt_, std::uint32_t(bytes_.size() - dataLengthAt_ - 4));
        Patch(recordCountAt_, records_);
        return MdsImage{std::move(bytes_), records_, events_};
    }

private:
    void AddEvent(std::uint64_t tick, std::uint32_t word, const TimedEvent& event) {
        const bool isLong = (word >> 24 & kEventLongFlag) != 0;
        const std::size_t size = kEventHeaderBytes + (isLong ? PaddedToWord(event.LongSize()) : 0);
        if (size > bufferSize_) {
            throw EventTooLargeError(
                std::string(event.prefixF0 ? "the SysEx" : "the F7 escape") + " event at byte " +
                    std::to_string(event.origin) + " takes " + std::to_string(size) +
                    " bytes in a stream buffer, more than the buffer size of " +
                    std::to_string(bufferSize_),
                std::uint32_t(std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max())));
        }
        if (!recordOpen_ || recordBytes_ + size > bufferSize_) OpenRecord();
        Put(std::uint32_t(tick - lastTick_));
        Put(0);  // stream identifier
        Put(word);
        if (isLong) {
            if (event.prefixF0) bytes_.push_back(std::byte{0xF0});
            bytes_.insert(bytes_.end(), event.bytes.begin(), event.bytes.end());
            bytes_.resize(bytes_.size() + PaddedToWord(event.LongSize()) - event.LongSize());
        }
        recordBytes_ += size;
        lastTick_ = tick;
        ++events_;
    }

    // A record starts where the one before ends: at the last event's tick.
    void OpenRecord() {
        CloseRecord();
        Put(std::uint32_t(lastTick_));
        recordLengthAt_ = Mark();
        Put(0);
        recordOpen_ = true;
        recordBytes_ = 0;
        ++records_;
    }

    void CloseRecord() {
        if (recordOpen_) Patch(recordLengthAt_, std::uint32_t(recordBytes_));
        recordOpen_ = false;
    }

    std::size_t Mark() const { return bytes_.size(); }

    void Put(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(std::byte(value >> shift));
    }

    void Patch(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes_[at + std::size_t(i)] = std::byte(value >> (8 * i));
    }

    std::uint32_t bufferSize_;
    std::vector<std::byte> bytes_;
    std::size_t dataLengthAt_ = 0;
    std::size_t recordCountAt_ = 0;
    std::size_t recordLengthAt_ = 0;
    std::size_t recordBytes_ = 0;
    bool recordOpen_ = false;
    std::uint32_t records_ = 0;
    std::uint64_t events_ = 0;
    std::uint64_t lastTick_ = 0;
};

}  // namespace

MdsImage BuildMds(const Timeline& timeline, std::uint32_t bufferSize) {
    if (bufferSize < kSmallestStreamBuffer || bufferSize > kLargestStreamBuffer || bufferSize % 4 != 0) {
        throw std::invalid_argument("stream buffer size out of range");
    }
    const std::uint64_t end =
        timeline.events.empty() ? timeline.endTick : std::max(timeline.endTick, timeline.events.back().tick);
    if (end > kLastTick) {
        throw MidiFormatError("the piece lasts " + std::to_string(end) +
                              " ticks; the tick positions of an MDS file end at " +
                              std::to_string(kLastTick));
    }
    MdsBuilder builder(timeline.division, bufferSize);
    for (const TimedEvent& event : timeline.events) builder.Add(event);
    // Keeps the time after the last event (a loop restarts after it), and
    // gives an empty piece one record: a stream with no buffer never ends.
    if (builder.Empty() || end > builder.LastTick()) builder.AddNop(end);
    return builder.Finish();
}

}  // namespace doz::midi
