// The MIDI converter: MIDI files to MDS files and back, on files built byte
// by byte, with the MDS files decoded independently of the converter.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "midi_convert/division.h"
#include "midi_convert/mds_reader.h"
#include "midi_convert/mds_writer.h"
#include "midi_convert/midi_error.h"
#include "midi_convert/smf_reader.h"
#include "midi_convert/smf_writer.h"
#include "midi_fixtures.h"

namespace doz::test {
namespace {

using midi::BuildMds;
using midi::BuildStandardMidiFile;
using midi::EventKind;
using midi::ReadMds;
using midi::ReadStandardMidiFile;
using midi::TimedEvent;
using midi::Timeline;

std::vector<std::byte> ToMds(const std::vector<std::byte>& midiFile, std::uint32_t bufferSize = 4096) {
    return BuildMds(ReadStandardMidiFile(midiFile).timeline, bufferSize).bytes;
}

// The text of the MidiFormatError that `convert` raises, or "no error".
template <class Convert>
std::string ErrorOf(Convert&& convert) {
    try {
        convert();
    } catch (const midi::MidiFormatError& error) {
        return error.what();
    }
    return "no error";
}

std::vector<std::byte> AsBytes(const ByteList& list) {
    std::vector<std::byte> bytes;
    for (const std::uint8_t value : list) bytes.push_back(std::byte{value});
    return bytes;
}

ByteList Concat(std::initializer_list<ByteList> parts) {
    ByteList all;
    for (const ByteList& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One track: running status, a tempo change, a dropped text event, a SysEx,
// and an end of track after the last event.
std::vector<std::byte> OneTrackFile() {
    TrackBuilder track;
    track.Event(0, {0xC0, 0x0B})
        .Event(0, {0x90, 0x3C, 0x60})
        .Event(48, {0x3C, 0x00})  // running status
        .Tempo(0, 400000)
        .Event(10, {0x40, 0x50})  // running status goes on after a meta event
        .Text(5, "hi")
        .SysEx(7, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .Event(3, {0x80, 0x40, 0x00})
        .End(20);
    return MidiFile(0, 96, {track});
}

// Three tracks with events at the same ticks.
std::vector<std::byte> ThreeTrackFile() {
    TrackBuilder first, second, third;
    first.Tempo(0, 500000).Event(10, {0x90, 0x01, 0x40}).Event(0, {0x90, 0x02, 0x40}).End(0);
    second.Event(10, {0x91, 0x03, 0x40}).Event(0, {0x91, 0x04, 0x40}).End(5);
    third.Event(0, {0x92, 0x05, 0x40}).Event(10, {0x92, 0x06, 0x40}).End(0);
    return MidiFile(1, 480, {first, second, third});
}

TEST(MidiToMds, WritesEveryKindOfEventWithItsDelta) {
    const std::vector<std::byte> mdsBytes = ToMds(OneTrackFile());
    const DecodedMds mds = DecodeMds(mdsBytes);
    EXPECT_EQ(mds.timeFormat, 96u);
    EXPECT_EQ(mds.bufferSize, 4096u);
    EXPECT_EQ(mds.flags, 0u);
    EXPECT_EQ(mds.riffLength, mdsBytes.size() - 8);
    EXPECT_EQ(mds.dataLength, mdsBytes.size() - 40);
    const std::vector<StreamEvent> expected = {
        ShortEvent(0, 0x0BC0),
        ShortEvent(0, 0x603C90),
        ShortEvent(48, 0x003C90),
        TempoEvent(0, 400000),
        ShortEvent(10, 0x504090),
        LongEvent(5 + 7, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}),  // the text event's time carried on
        ShortEvent(3, 0x004080),
        NopEvent(20),  // the end of the track
    };
    EXPECT_EQ(AllEvents(mds), expected);
    ASSERT_EQ(mds.records.size(), 1u);
    EXPECT_EQ(mds.records[0].tick, 0u);
    EXPECT_EQ(mds.records[0].length, 7 * 12 + 12 + 8u);
}

TEST(MidiToMds, MergesTracksInTimeOrderKeepingFileOrderAtEqualTicks) {
    const std::vector<StreamEvent> expected = {
        TempoEvent(0, 500000),        ShortEvent(0, 0x400592),  // tick 0: track 1, then track 3
        ShortEvent(10, 0x400190),     ShortEvent(0, 0x400290),  // tick 10: tracks 1, 2, 3 in order
        ShortEvent(0, 0x400391),      ShortEvent(0, 0x400491), ShortEvent(0, 0x400692),
        NopEvent(5),  // track 2 ends at tick 15
    };
    const DecodedMds mds = DecodeMds(ToMds(ThreeTrackFile()));
    EXPECT_EQ(AllEvents(mds), expected);
    EXPECT_EQ(mds.timeFormat, 480u);

    // Enough events at equal ticks that a sort that is not stable shows.
    std::vector<TrackBuilder> tracks(16);
    std::vector<StreamEvent> crowded;
    for (std::uint8_t tick = 0; tick < 3; ++tick) {
        for (std::uint8_t t = 0; t < tracks.size(); ++t) {
            for (std::uint8_t n = 0; n < 20; ++n) {
                const std::uint8_t key = std::uint8_t((t * 20 + n + tick) % 128);
                tracks[t].Event(n == 0 && tick > 0 ? 1 : 0, {std::uint8_t(0x90 | t), key, 0x40});
                crowded.push_back(ShortEvent(t == 0 && n == 0 && tick > 0 ? 1 : 0, 0x400090u | t | key << 8));
            }
        }
    }
    for (TrackBuilder& track : tracks) track.End(0);
    EXPECT_EQ(AllEvents(DecodeMds(ToMds(MidiFile(1, 96, tracks)))), crowded);
}

TEST(MidiToMds, CutsRecordsAtEventBoundariesUpToTheBufferSize) {
    struct Case {
        std::uint32_t bufferSize;
        int notes;            // one note-on per tick from tick 1
        std::uint8_t sysex;   // bytes of a SysEx after F0 at the last tick (0: none)
        std::vector<std::uint32_t> lengths;
        std::vector<std::uint32_t> ticks;
    };
    const std::vector<Case> cases = {
        {36, 6, 0, {36, 36}, {0, 3}},          // records exactly full
        {36, 7, 0, {36, 36, 12}, {0, 3, 6}},
        {40, 6, 0, {36, 36}, {0, 3}},          // 4 bytes left over are not enough
        {12, 2, 0, {12, 12}, {0, 1}},          // the smallest buffer: one event each
        {4096, 341, 0, {4092}, {0}},
        {4096, 342, 0, {4092, 12}, {0, 341}},
        {36, 0, 23, {36}, {0}},                // F0 and 23 bytes: 12 + 24, exactly full
        {36, 1, 23, {12, 36}, {0, 1}},
        {48, 1, 23, {48}, {0}},
    };
    for (const Case& c : cases) {
        TrackBuilder track;
        for (int i = 0; i < c.notes; ++i) track.Event(1, {0x90, std::uint8_t(i % 128), 0x40});
        if (c.sysex > 0) track.SysEx(0, ByteList(c.sysex, 0x11));
        track.End(0);
        const DecodedMds mds = DecodeMds(ToMds(MidiFile(0, 96, {track}), c.bufferSize));
        std::vector<std::uint32_t> lengths, ticks;
        for (const StreamRecord& record : mds.records) {
            lengths.push_back(record.length);
            ticks.push_back(record.tick);
        }
        EXPECT_EQ(lengths, c.lengths) << c.bufferSize << " " << c.notes;
        EXPECT_EQ(ticks, c.ticks) << c.bufferSize << " " << c.notes;
        EXPECT_EQ(mds.bufferSize, c.bufferSize);
    }
}

TEST(MidiToMds, RefusesAnEventLargerThanTheBufferSize) {
    TrackBuilder track;
    track.SysEx(0, ByteList(24, 0x22)).End(0);  // F0 and 24 bytes: 12 + 28 bytes
    const std::vector<std::byte> file = MidiFile(0, 96, {track});
    try {
        ToMds(file, 36);
        ADD_FAILURE() << "no error";
    } catch (const midi::EventTooLargeError& error) {
        EXPECT_STREQ(error.what(),
                     "the SysEx event at byte 22 takes 40 bytes in a stream buffer, more than the buffer size of 36");
        EXPECT_EQ(error.NeededBytes(), 40u);
    }
    EXPECT_EQ(DecodeMds(ToMds(file, 40)).records.size(), 1u);
}

TEST(MidiToMds, KeepsTheLengthOfAPieceWithoutEventsOrLongerThanItsEvents) {
    struct Case {
        TrackBuilder track;
        std::vector<StreamEvent> expected;
    };
    std::vector<Case> cases(4);
    cases[0].track.End(0);
    cases[0].expected = {NopEvent(0)};  // no events at all: still one record
    cases[1].track.Text(30, "only a text").End(10);
    cases[1].expected = {NopEvent(40)};
    cases[2].track.Event(5, {0x90, 0x3C, 0x40}).Text(7, "marker");  // no end of track
    cases[2].expected = {ShortEvent(5, 0x403C90), NopEvent(7)};
    cases[3].track.Event(5, {0x90, 0x3C, 0x40}).End(0);
    cases[3].expected = {ShortEvent(5, 0x403C90)};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const DecodedMds mds = DecodeMds(ToMds(MidiFile(0, 96, {cases[i].track})));
        EXPECT_EQ(AllEvents(mds), cases[i].expected) << i;
        EXPECT_EQ(mds.records.size(), 1u) << i;
    }
}

TEST(MidiToMds, RefusesAPieceLongerThanTickPositionsReach) {
    Timeline timeline;
    timeline.division = 96;
    timeline.endTick = std::uint64_t{1} << 32;
    EXPECT_EQ(ErrorOf([&] { BuildMds(timeline, 4096); }),
              "the piece lasts 4294967296 ticks; the tick positions of an MDS file end at 4294967295");
    timeline.endTick -= 1;
    const DecodedMds mds = DecodeMds(BuildMds(timeline, 4096).bytes);
    EXPECT_EQ(AllEvents(mds), std::vector<StreamEvent>{NopEvent(0xFFFFFFFF)});
    for (const std::uint32_t size : {0u, 8u, 14u, 4098u, 65536u}) {
        EXPECT_THROW(BuildMds(timeline, size), std::invalid_argument) << size;
    }
}

TEST(MidiFileReader, RefusesBrokenFilesSayingWhatAndWhere) {
    const ByteList header = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    const auto withTrack = [&](const ByteList& content) {
        return AsBytes(Concat({header, {'M', 'T', 'r', 'k', 0, 0, 0, std::uint8_t(content.size())}, content}));
    };
    struct Case {
        std::vector<std::byte> file;
        std::string message;
    };
    const std::vector<Case> cases = {
        {AsBytes({'R', 'I', 'F', 'F', 0, 0}), "not a Standard MIDI File (it does not start with \"MThd\")"},
        {AsBytes({'M', 'T', 'h'}), "not a Standard MIDI File (it does not start with \"MThd\")"},
        {AsBytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1}), "the header chunk is cut short"},
        {AsBytes({'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1}), "the header chunk has 4 bytes; it needs 6"},
        {MidiFile(2, 96, {TrackBuilder().End(0)}),
         "format 2 (independent sequences) does not play as one stream; only formats 0 and 1 do"},
        {MidiFile(3, 96, {TrackBuilder().End(0)}), "unknown format 3"},
        {MidiFile(1, 96, 0, {}), "the header announces no tracks"},
        {MidiFile(0, 0, {TrackBuilder().End(0)}), "the division is 0 ticks per quarter note"},
        {MidiFile(0, 0xE928, {TrackBuilder().End(0)}),
         "the division is SMPTE with 23 frames per second; only 24, 25, 29 and 30 exist"},
        {MidiFile(0, 0xE700, {TrackBuilder().End(0)}), "the division is SMPTE with 0 ticks per frame"},
        {MidiFile(1, 96, 2, {TrackBuilder().End(0).Bytes()}),
         "the header announces 2 tracks, but the file ends after 1"},
        {AsBytes(Concat({header, {'M', 'T', 'r', 'k', 0, 0, 0, 100, 0, 0xFF, 0x2F, 0}})),
         "track 1 at byte 14 announces 100 bytes, but only 4 are left in the file"},
        {AsBytes(Concat({header, {'X', 'Y', 1, 'Z', 0, 0, 0, 50}})),
         "the chunk \"XY\\x01Z\" at byte 14 announces 50 bytes, but only 0 are left in the file"},
        {AsBytes(Concat({header, {'M', 'T', 'r', 'k', 0}})), "byte 14: the file ends inside a chunk header"},
        {withTrack({0, 0x90, 0x3C}), "track 1, byte 22: the event runs past the end of the track"},
        {withTrack({0, 0xF0, 0x10, 0x01}), "track 1, byte 22: the event runs past the end of the track"},
        {withTrack({0, 0xFF, 0x01, 0x05, 'a'}), "track 1, byte 22: the event runs past the end of the track"},
        {withTrack({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40}),
         "track 1, byte 22: a variable-length number runs over 4 bytes"},
        {withTrack({0, 0x3C, 0x40}),
         "track 1, byte 22: data byte 0x3C where a status byte belongs, and no running status is in effect"},
        {withTrack({0, 0x90, 0x3C, 0x80, 0x40}), "track 1, byte 22: status 0x90 is followed by 0x80, not a data byte"},
        {withTrack({0, 0xF4}),
         "track 1, byte 22: status 0xF4 is a system message, which a MIDI file holds only inside an F7 escape"},
        {withTrack({0, 0xFF, 0x51, 0x02, 0x07, 0xA1}), "track 1, byte 22: a tempo event of 2 bytes; a tempo has 3"},
        // A SysEx event cancels running status.
        {withTrack({0, 0x90, 0x3C, 0x40, 0, 0xF0, 0x01, 0xF7, 0, 0x3C, 0x00}),
         "track 1, byte 30: data byte 0x3C where a status byte belongs, and no running status is in effect"},
        {MidiFile(1, 96, {TrackBuilder().End(0), TrackBuilder().Event(0, {0x90, 0x3C})}),
         "track 2, byte 34: the event runs past the end of the track"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(ErrorOf([&] { ReadStandardMidiFile(cases[i].file); }), cases[i].message) << i;
    }
}

TEST(MidiFileReader, SkipsWhatTheFormatLetsReadersSkip) {
    const ByteList notes = TrackBuilder().Event(4, {0x90, 0x3C, 0x40}).End(2).Bytes();
    const ByteList trackHeader = {'M', 'T', 'r', 'k', 0, 0, 0, std::uint8_t(notes.size())};
    struct Case {
        const char* what;
        std::vector<std::byte> file;
    };
    const std::vector<Case> cases = {
        {"a longer header", AsBytes(Concat({{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0xAA, 0xBB},
                                            trackHeader, notes}))},
        {"another chunk before the track",
         AsBytes(Concat({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2},
                         trackHeader, notes}))},
        {"bytes after the last track", AsBytes(Concat({{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96},
                                                       trackHeader, notes, {0, 0, 0x1A}}))},
        {"events after the end of track",
         MidiFile(0, 96, {TrackBuilder().Event(4, {0x90, 0x3C, 0x40}).End(2).Event(0, {0x90, 0x40, 0x40})})},
        {"an empty escape", MidiFile(0, 96, {TrackBuilder().Event(4, {0x90, 0x3C, 0x40}).Event(1, {0xF7, 0x00})
                                                 .Event(0, {0x80, 0x3C, 0x00}).End(1)})},
    };
    for (const Case& c : cases) {
        const auto read = ReadStandardMidiFile(c.file);
        ASSERT_FALSE(read.timeline.events.empty()) << c.what;
        EXPECT_EQ(read.timeline.events[0].tick, 4u) << c.what;
        EXPECT_EQ(read.timeline.events[0].value, 0x403C90u) << c.what;
        EXPECT_EQ(read.timeline.endTick, 6u) << c.what;
    }
    EXPECT_EQ(ReadStandardMidiFile(cases[4].file).timeline.events.size(), 2u);
    EXPECT_EQ(ReadStandardMidiFile(cases[4].file).droppedEvents, 1u);
}

TEST(MdsReader, RefusesBrokenElementsSayingWhatAndWhere) {
    const ByteList format = FormatContent(96, 4096);
    const ByteList note = Words({0, 0, 0x403C90});
    auto patched = [](std::vector<std::byte> bytes, std::size_t at, const char* text) {
        for (std::size_t i = 0; text[i] != '\0'; ++i) bytes[at + i] = std::byte(text[i]);
        return bytes;
    };
    const std::vector<std::byte> good = MdsFile(format, {note});
    std::vector<std::byte> twoRecordsAnnounced = good;
    twoRecordsAnnounced[40] = std::byte{2};
    std::vector<std::byte> tooLong = good;
    tooLong[48] = std::byte{13};
    struct Case {
        std::vector<std::byte> element;
        std::string message;
    };
    const std::vector<Case> cases = {
        {patched(good, 0, "RIFX"), "not a RIFF file"},
        {AsBytes({'R', 'I'}), "not a RIFF file"},
        {patched(good, 8, "WAVE"), "not a MDS file (the form type is not \"MIDS\")"},
        {patched(good, 12, "LIST"), "no fmt chunk"},
        {MdsFile(Words({96}), {note}), "the fmt chunk holds 4 bytes; the time format and the buffer size need 8"},
        {patched(good, 32, "fact"), "no data chunk"},
        {std::vector<std::byte>(good.begin(), good.begin() + 30), "the element ends inside its header, at byte 20 of 30"},
        {std::vector<std::byte>(good.begin(), good.begin() + 42), "the element ends inside its header, at byte 40 of 42"},
        {MdsFile(FormatContent(0x10060, 4096), {note}),
         "the time format 0x00010060 has bits above the low 16, which a MIDI file's division cannot hold"},
        {MdsFile(FormatContent(0, 4096), {note}), "the division is 0 ticks per quarter note"},
        {twoRecordsAnnounced, "record 2 of 2 at byte 64: the element ends inside the record header"},
        {tooLong, "record 1 of 1 at byte 44 announces 13 bytes, but only 12 are left in the element"},
        {MdsFile(FormatContent(96, 12), {Concat({note, note})}),
         "record 1 of 1 at byte 44 holds 24 bytes, more than the maximum buffer size of 12"},
        {MdsFile(format, {Words({0, 0})}), "record 1, byte 52: the event runs past the end of the record"},
        {MdsFile(format, {Concat({Words({0, 0, 0x80000005}), {0xF0, 1, 2, 3, 0xF7}})}),
         "record 1, byte 52: the event runs past the end of the record"},  // padding missing
        {MdsFile(format, {Concat({note, Words({0, 0, 0x03000000})})}), "record 1, byte 64: unknown event type 0x03"},
        {MdsFile(format, {Words({0, 0, 0x86000000})}), "record 1, byte 52: unknown long event type 0x86"},
        {MdsFile(format, {Words({0, 0, 0x00003C40})}),
         "record 1, byte 52: the short message 0x003C40 has no status byte; stream output refuses it"},
        {MdsFile(format, {Words({0, 0, 0x000000F0})}),
         "record 1, byte 52: the short message 0x0000F0 has status 0xF0, which only a long message can carry"},
        {MdsFile(format, {Words({0, 0, 0x00809090})}),
         "record 1, byte 52: the short message 0x809090 has a data byte above 0x7F"},
        {MdsFile(format, {note, Words({0, 0, 0x0000F290})}),
         "record 2, byte 72: the short message 0x00F290 has a data byte above 0x7F"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(ErrorOf([&] { ReadMds(cases[i].element); }), cases[i].message) << i;
    }
}

TEST(MdsReader, ReadsTheTimelineAsStreamOutputPlaysIt) {
    const ByteList events = Concat({
        Words({0, 7, 0x403C90}),            // a stream identifier is passed on, not checked
        Words({5, 0, 0x42000000}),          // a NOP with the callback flag: time only
        Words({3, 0, 0x82000003}), {0, 'a', 'b', 0},  // a comment: time only
        Words({2, 0, 0x80000000}),          // an empty long message: time only
        Words({1, 0, 0x41061A80}),          // tempo 400000 with the callback flag
        Words({4, 0, 0x80000003}), {0xF8, 0xFA, 0xFC, 0},  // long message without F0
        Words({0, 0, 0x007F07B0}),          // volume: the last event at tick 15
    });
    // A longer format chunk moves the data chunk; bytes after the last record
    // and wrong tick positions change nothing.
    std::vector<std::byte> element = MdsFile(Concat({FormatContent(96, 4096, 1), Words({0xDEAD})}),
                                             {events, Words({6, 0, 0x02000000})});
    element.push_back(std::byte{0x55});
    const midi::MdsFile mds = ReadMds(element);
    EXPECT_EQ(mds.timeFormat, 96u);
    EXPECT_EQ(mds.bufferSize, 4096u);
    EXPECT_EQ(mds.flags, 1u);
    EXPECT_EQ(mds.records, 2u);
    EXPECT_EQ(mds.streamEvents, 8u);
    const auto& got = mds.timeline.events;
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].kind, EventKind::kShort);
    EXPECT_EQ(got[0].tick, 0u);
    EXPECT_EQ(got[1].kind, EventKind::kTempo);
    EXPECT_EQ(got[1].tick, 11u);
    EXPECT_EQ(got[1].value, 400000u);
    EXPECT_EQ(got[2].kind, EventKind::kLong);
    EXPECT_EQ(got[2].tick, 15u);
    EXPECT_EQ(got[2].bytes.size(), 3u);
    EXPECT_EQ(got[2].bytes[0], std::byte{0xF8});
    EXPECT_EQ(got[3].tick, 15u);
    EXPECT_EQ(mds.timeline.endTick, 21u);
}

TEST(MidiFileWriter, WritesOneTrackThatReadsBackToTheSameTimeline) {
    const ByteList sysexBytes = {0xF0, 0x43, 0x10, 0xF7};
    const ByteList escapeBytes = {0xF3, 0x01};
    Timeline timeline;
    timeline.division = 0xE728;  // SMPTE 25 frames per second, 40 ticks per frame
    const auto add = [&](std::uint64_t tick, EventKind kind, std::uint32_t value, const ByteList* bytes = nullptr) {
        TimedEvent& event = timeline.events.emplace_back();
        event.tick = tick;
        event.kind = kind;
        event.value = value;
        if (bytes != nullptr) event.bytes = std::span(reinterpret_cast<const std::byte*>(bytes->data()), bytes->size());
    };
    add(0, EventKind::kShort, 0x403C90);
    add(0, EventKind::kShort, 0x0005C0);
    add(3, EventKind::kShort, 0x0000F8);        // a real-time message: an escape of 1 byte
    add(3, EventKind::kShort, 0x002010F2);      // song position: an escape of 3 bytes
    add(10, EventKind::kTempo, 0x07A120);
    add(10, EventKind::kLong, 0, &sysexBytes);  // starts with F0: a SysEx event
    add(12, EventKind::kLong, 0, &escapeBytes); // anything else: an escape
    add(12 + 0x0FFFFFFF + 5, EventKind::kShort, 0x003C80);  // longer than one delta time
    timeline.endTick = 12 + 0x0FFFFFFF + 9;

    const std::vector<std::byte> file = BuildStandardMidiFile(timeline);
    const ByteList expectedStart = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0xE7, 0x28, 'M', 'T', 'r', 'k'};
    ASSERT_GT(file.size(), expectedStart.size() + 4);
    EXPECT_EQ(std::vector<std::byte>(file.begin(), file.begin() + 18), AsBytes(expectedStart));
    const ByteList expectedTrack = Concat({
        {0, 0x90, 0x3C, 0x40, 0, 0xC0, 0x05},
        {3, 0xF7, 1, 0xF8, 0, 0xF7, 3, 0xF2, 0x10, 0x20},
        {7, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xF0, 3, 0x43, 0x10, 0xF7},
        {2, 0xF7, 2, 0xF3, 0x01},
        {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x01, 0},  // an empty text event bridges the gap
        {5, 0x80, 0x3C, 0x00},
        {4, 0xFF, 0x2F, 0},
    });
    EXPECT_EQ(std::vector<std::byte>(file.begin() + 22, file.end()), AsBytes(expectedTrack));

    const auto read = ReadStandardMidiFile(file);
    EXPECT_EQ(read.timeline.division, 0xE728);
    EXPECT_EQ(read.timeline.endTick, timeline.endTick);
    ASSERT_EQ(read.timeline.events.size(), timeline.events.size());
    for (std::size_t i = 0; i < timeline.events.size(); ++i) {
        const TimedEvent& want = timeline.events[i];
        const TimedEvent& got = read.timeline.events[i];
        EXPECT_EQ(got.tick, want.tick) << i;
        if (want.kind == EventKind::kLong) {
            EXPECT_EQ(got.LongSize(), want.LongSize()) << i;
        } else if (want.value < 0xF0 || (want.value & 0xFF) < 0xF0) {
            EXPECT_EQ(got.value, want.value) << i;
        }
    }

    Timeline noStatus;
    noStatus.division = 96;
    noStatus.events.emplace_back().value = 0x3C40;
    EXPECT_EQ(ErrorOf([&] { BuildStandardMidiFile(noStatus); }),
              "the short message at byte 0 has no status byte a MIDI file can hold");
}

TEST(MidiRoundTrip, MdsToMidiToMdsGivesTheSameBytes) {
    TrackBuilder big;
    for (int i = 0; i < 500; ++i) big.Event(std::uint32_t(i % 7), {std::uint8_t(0x90 | (i % 16)), std::uint8_t(i % 128), 0x40});
    big.SysEx(3, ByteList(300, 0x33)).Event(0, {0xF7, 0x02, 0xF6, 0xF8}).Tempo(9, 250000).End(17);
    const std::vector<std::vector<std::byte>> files = {OneTrackFile(), ThreeTrackFile(), MidiFile(0, 96, {big}),
                                                       MidiFile(0, 0xE250, {TrackBuilder().Event(3, {0x90, 1, 1}).End(4)})};
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (const std::uint32_t bufferSize : {336u, 4096u, 65532u}) {
            const std::vector<std::byte> mds = ToMds(files[i], bufferSize);
            const std::vector<std::byte> midiFile = BuildStandardMidiFile(ReadMds(mds).timeline);
            EXPECT_EQ(ToMds(midiFile, bufferSize), mds) << i << " " << bufferSize;
        }
    }
}

TEST(MidiDivision, DescribesBothKinds) {
    EXPECT_EQ(midi::DescribeDivision(480), "480 ticks per quarter note");
    EXPECT_EQ(midi::DescribeDivision(0xE728), "SMPTE 25 frames per second, 40 ticks per frame");
    EXPECT_EQ(midi::DescribeDivision(0xE350), "SMPTE 29.97 (drop-frame) frames per second, 80 ticks per frame");
    EXPECT_EQ(DecodeMds(ToMds(MidiFile(0, 0xE728, {TrackBuilder().End(0)}))).timeFormat, 0xE728u);
}

}  // namespace
}  // namespace doz::test
