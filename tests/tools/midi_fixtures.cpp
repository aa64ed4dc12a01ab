#include "midi_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

namespace doz::test {
namespace {

void PutBig(ByteList& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
}

std::uint32_t Little(const std::vector<std::byte>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

std::vector<std::byte> AsBytes(const ByteList& list) {
    std::vector<std::byte> bytes;
    for (const std::uint8_t value : list) bytes.push_back(std::byte{value});
    return bytes;
}

}  // namespace

ByteList VariableLength(std::uint32_t value) {
    ByteList groups{std::uint8_t(value & 0x7F)};
    while ((value >>= 7) != 0) groups.insert(groups.begin(), std::uint8_t(0x80 | (value & 0x7F)));
    return groups;
}

TrackBuilder& TrackBuilder::Event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
    return Event(delta, ByteList(bytes));
}

TrackBuilder& TrackBuilder::Event(std::uint32_t delta, const ByteList& bytes) {
    const ByteList time = VariableLength(delta);
    bytes_.insert(bytes_.end(), time.begin(), time.end());
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

TrackBuilder& TrackBuilder::SysEx(std::uint32_t delta, const ByteList& body) {
    ByteList event{0xF0};
    const ByteList length = VariableLength(std::uint32_t(body.size()));
    event.insert(event.end(), length.begin(), length.end());
    event.insert(event.end(), body.begin(), body.end());
    return Event(delta, event);
}

TrackBuilder& TrackBuilder::Tempo(std::uint32_t delta, std::uint32_t microseconds) {
    return Event(delta, {0xFF, 0x51, 0x03, std::uint8_t(microseconds >> 16), std::uint8_t(microseconds >> 8),
                         std::uint8_t(microseconds)});
}

TrackBuilder& TrackBuilder::Text(std::uint32_t delta, const char* text) {
    ByteList event{0xFF, 0x01};
    const std::string value(text);
    const ByteList length = VariableLength(std::uint32_t(value.size()));
    event.insert(event.end(), length.begin(), length.end());
    event.insert(event.end(), value.begin(), value.end());
    return Event(delta, event);
}

TrackBuilder& TrackBuilder::End(std::uint32_t delta) { return Event(delta, {0xFF, 0x2F, 0x00}); }

std::vector<std::byte> MidiFile(std::uint16_t format, std::uint16_t division,
                                const std::vector<TrackBuilder>& tracks) {
    std::vector<ByteList> contents;
    for (const TrackBuilder& track : tracks) contents.push_back(track.Bytes());
    return MidiFile(format, division, std::uint16_t(tracks.size()), contents);
}

std::vector<std::byte> MidiFile(std::uint16_t format, std::uint16_t division, std::uint16_t trackCount,
                                const std::vector<ByteList>& trackContents) {
    ByteList file{'M', 'T', 'h', 'd'};
    PutBig(file, 6, 4);
    PutBig(file, format, 2);
    PutBig(file, trackCount, 2);
    PutBig(file, division, 2);
    for (const ByteList& content : trackContents) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        PutBig(file, std::uint32_t(content.size()), 4);
        file.insert(file.end(), content.begin(), content.end());
    }
    return AsBytes(file);
}

DecodedMds DecodeMds(const std::vector<std::byte>& bytes) {
    DecodedMds mds;
    const auto tag = [&](std::size_t at, const char* text) {
        return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, text, 4) == 0;
    };
    EXPECT_TRUE(tag(0, "RIFF") && tag(8, "MIDS") && tag(12, "fmt ") && tag(32, "data"));
    if (bytes.size() < 44) {
        ADD_FAILURE() << "an MDS file of " << bytes.size() << " bytes";
        return mds;
    }
    mds.riffLength = Little(bytes, 4);
    EXPECT_EQ(Little(bytes, 16), 12u);
    mds.timeFormat = Little(bytes, 20);
    mds.bufferSize = Little(bytes, 24);
    mds.flags = Little(bytes, 28);
    mds.dataLength = Little(bytes, 36);
    const std::uint32_t count = Little(bytes, 40);
    std::size_t at = 44;
    for (std::uint32_t r = 0; r < count; ++r) {
        if (at + 8 > bytes.size()) {
            ADD_FAILURE() << "record " << r << " cut short";
            return mds;
        }
        StreamRecord& record = mds.records.emplace_back();
        record.tick = Little(bytes, at);
        record.length = Little(bytes, at + 4);
        at += 8;
        const std::size_t end = at + record.length;
        if (end > bytes.size()) {
            ADD_FAILURE() << "record " << r << " runs past the file";
            return mds;
        }
        while (at + 12 <= end) {
            StreamEvent& event = record.events.emplace_back();
            event.delta = Little(bytes, at);
            event.streamId = Little(bytes, at + 4);
            event.word = Little(bytes, at + 8);
            at += 12;
            if ((event.word & 0x80000000u) != 0) {
                const std::size_t padded = ((event.word & 0xFFFFFF) + 3) / 4 * 4;
                for (std::size_t i = 0; i < padded && at < end; ++i) event.bytes.push_back(std::uint8_t(bytes[at++]));
            }
        }
        EXPECT_EQ(at, end) << "record " << r;
        at = end;
    }
    EXPECT_EQ(at, bytes.size());
    return mds;
}

ByteList Words(std::initializer_list<std::uint32_t> words) {
    ByteList bytes;
    for (const std::uint32_t word : words) {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(word >> (8 * i)));
    }
    return bytes;
}

ByteList FormatContent(std::uint32_t timeFormat, std::uint32_t bufferSize, std::uint32_t flags) {
    return Words({timeFormat, bufferSize, flags});
}

std::vector<std::byte> MdsFile(const ByteList& formatContent, const std::vector<ByteList>& records) {
    ByteList data = Words({std::uint32_t(records.size())});
    std::uint32_t tick = 0;
    for (const ByteList& events : records) {
        const ByteList header = Words({tick, std::uint32_t(events.size())});
        data.insert(data.end(), header.begin(), header.end());
        data.insert(data.end(), events.begin(), events.end());
    }
    ByteList body{'M', 'I', 'D', 'S', 'f', 'm', 't', ' '};
    const ByteList formatLength = Words({std::uint32_t(formatContent.size())});
    body.insert(body.end(), formatLength.begin(), formatLength.end());
    body.insert(body.end(), formatContent.begin(), formatContent.end());
    body.insert(body.end(), {'d', 'a', 't', 'a'});
    const ByteList dataLength = Words({std::uint32_t(data.size())});
    body.insert(body.end(), dataLength.begin(), dataLength.end());
    body.insert(body.end(), data.begin(), data.end());
    ByteList file{'R', 'I', 'F', 'F'};
    const ByteList riffLength = Words({std::uint32_t(body.size())});
    file.insert(file.end(), riffLength.begin(), riffLength.end());
    file.insert(file.end(), body.begin(), body.end());
    return AsBytes(file);
}

StreamEvent ShortEvent(std::uint32_t delta, std::uint32_t message) { return {delta, 0, message, {}}; }
StreamEvent TempoEvent(std::uint32_t delta, std::uint32_t microseconds) {
    return {delta, 0, 0x01000000u | microseconds, {}};
}
StreamEvent NopEvent(std::uint32_t delta) { return {delta, 0, 0x02000000u, {}}; }
StreamEvent LongEvent(std::uint32_t delta, const ByteList& bytes) {
    StreamEvent event{delta, 0, 0x80000000u | std::uint32_t(bytes.size()), bytes};
    event.bytes.resize((bytes.size() + 3) / 4 * 4);
    return event;
}

void PrintTo(const StreamEvent& event, std::ostream* out) {
    char text[64];
    std::snprintf(text, sizeof text, "{delta %u, id %u, word 0x%08X", unsigned(event.delta),
                  unsigned(event.streamId), unsigned(event.word));
    *out << text;
    for (const std::uint8_t byte : event.bytes) {
        std::snprintf(text, sizeof text, " %02X", unsigned(byte));
        *out << text;
    }
    *out << "}";
}

std::vector<StreamEvent> AllEvents(const DecodedMds& mds) {
    std::vector<StreamEvent> events;
    for (const StreamRecord& record : mds.records) events.insert(events.end(), record.events.begin(), record.events.end());
    return events;
}

}  // namespace doz::test
