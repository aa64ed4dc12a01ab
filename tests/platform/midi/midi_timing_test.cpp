// Timing of whole pieces: timelines of the MIDI converter (built here, or
// read from real MIDI files) written as MDS records, queued to the engine
// and pulled in pieces of various sizes. Every short message must reach
// the synthesizer at the frame nearest to its time in the timeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "midi_convert/mds_writer.h"
#include "midi_convert/short_message.h"
#include "midi_convert/smf_reader.h"
#include "platform/midi/midi_engine_fixture.h"

namespace doz::test {
namespace {

struct TimedMessage {
    std::uint64_t frame = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const TimedMessage&) const = default;
};

void PrintTo(const TimedMessage& message, std::ostream* out) {
    *out << "frame " << message.frame << ":";
    for (const std::uint8_t byte : message.bytes) *out << ' ' << int(byte);
}

// Where each short message of `timeline` falls, worked out on its own: the
// time of a tick summed segment by segment between tempo changes, in exact
// integers, rounded to the nearest frame (halves up).
std::vector<TimedMessage> ExpectedFrames(const midi::Timeline& timeline, std::uint32_t rate) {
    std::vector<TimedMessage> expected;
    const std::uint32_t division = timeline.division;
    const bool smpte = (division & 0x8000) != 0;
    unsigned __int128 elapsed = 0;  // PPQN: microseconds x division; SMPTE: ticks
    std::uint64_t lastTick = 0;
    std::uint32_t tempo = 500000;
    for (const midi::TimedEvent& event : timeline.events) {
        elapsed += smpte ? (unsigned __int128)(event.tick - lastTick)
                         : (unsigned __int128)(event.tick - lastTick) * tempo;
        lastTick = event.tick;
        if (event.kind == midi::EventKind::kTempo && !smpte) tempo = event.value;
        if (event.kind != midi::EventKind::kShort) continue;
        unsigned __int128 numerator = elapsed * rate;
        unsigned __int128 denominator = 0;
        if (!smpte) {
            denominator = (unsigned __int128)division * 1000000;
        } else {
            const int fps = 256 - (division >> 8);
            const unsigned ticksPerFrame = division & 0xFF;
            if (fps == 29) {
                numerator *= 1001;
                denominator = 30000 * ticksPerFrame;
            } else {
                denominator = unsigned(fps) * ticksPerFrame;
            }
        }
        const auto status = std::uint8_t(event.value);
        std::vector<std::uint8_t> bytes{status};
        for (int i = 1; i <= midi::DataBytesOf(status); ++i) bytes.push_back(std::uint8_t(event.value >> (8 * i)));
        expected.push_back({std::uint64_t((2 * numerator + denominator) / (2 * denominator)), bytes});
    }
    return expected;
}

// The frame of the timeline's end (its last event or later).
std::uint64_t ExpectedEnd(const midi::Timeline& timeline, std::uint32_t rate) {
    midi::Timeline end = timeline;
    end.events.push_back({end.endTick, midi::EventKind::kShort, false, 0x90, {}, 0});
    return ExpectedFrames(end, rate).back().frame;
}

// Plays the MDS image of `timeline` cut into buffers of `bufferSize`
// through a new engine at `rate`, pulling `piece` frames at a time: the
// short messages with their frames.
std::vector<TimedMessage> Play(const midi::Timeline& timeline, std::uint32_t rate, std::uint32_t bufferSize,
                               std::size_t piece) {
    const midi::MdsImage image = midi::BuildMds(timeline, bufferSize);
    const MdsRecords mds = SplitMds(image.bytes);
    auto synthLog = std::make_shared<SynthLog>();
    HandPulledSoundOutput output(true, rate);
    MidiNoticeLog notices;
    const auto headers = MakeHeaders(mds.records);
    platform::posix::midi::MidiStreamEngine engine(output, RecordingSynth::Factory(synthLog));
    platform::MidiStreamHandle stream{};
    std::uint32_t device = platform::kMidiMapper;
    EXPECT_EQ(engine.Open(stream, device, &MidiNoticeLog::Routine, notices.Instance()), platform::kMmNoError);
    EXPECT_EQ(engine.SetProperty(stream, platform::kMidiPropertySet | platform::kMidiPropertyTimeDivision,
                                 mds.timeFormat),
              platform::kMmNoError);
    for (const auto& header : headers) {
        EXPECT_EQ(engine.PrepareHeader(stream, &header->header, 64), platform::kMmNoError);
        EXPECT_EQ(engine.Out(stream, &header->header, 64), platform::kMmNoError);
    }
    engine.Restart(stream);
    const std::uint64_t end = ExpectedEnd(timeline, rate);
    for (std::uint64_t pulled = 0; pulled <= end + piece; pulled += piece) output.Pull(piece);
    EXPECT_TRUE(notices.WaitFor(platform::kMidiOutDoneMessage, mds.records.size()));
    EXPECT_EQ(engine.Close(stream), platform::kMmNoError);
    engine.DrainNotices();
    std::vector<TimedMessage> played;
    for (const SynthMessage& message : synthLog->ShortMessages()) played.push_back({message.frame, message.bytes});
    return played;
}

midi::TimedEvent Short(std::uint64_t tick, std::uint32_t value) {
    return {tick, midi::EventKind::kShort, false, value, {}, 0};
}
midi::TimedEvent Tempo(std::uint64_t tick, std::uint32_t tempo) {
    return {tick, midi::EventKind::kTempo, false, tempo, {}, 0};
}

// Notes at awkward ticks around tempo changes, some at the same tick as one.
midi::Timeline PieceWithTempoChanges(std::uint16_t division) {
    midi::Timeline timeline;
    timeline.division = division;
    std::uint32_t tempos[] = {500000, 333333, 1234567, 60000, 999999};
    std::uint64_t tick = 0;
    for (int bar = 0; bar < 40; ++bar) {
        if (bar % 8 == 0) timeline.events.push_back(Tempo(tick, tempos[(bar / 8) % 5]));
        for (int step = 0; step < 7; ++step) {
            const auto key = std::uint32_t(40 + (bar * 7 + step) % 50);
            timeline.events.push_back(Short(tick, 0x90 | (step % 4) | key << 8 | 90u << 16));
            tick += std::uint64_t(13 + step * 17 + bar % 5);
            timeline.events.push_back(Short(tick, 0x80 | (step % 4) | key << 8));
        }
        timeline.events.push_back(Short(tick, 0xC2 | std::uint32_t(bar) << 8));
    }
    timeline.endTick = tick + 100;
    return timeline;
}

struct TimingCase {
    const char* name;
    std::uint16_t division;
    std::uint32_t rate;
    std::uint32_t bufferSize;
    std::size_t piece;
};

void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }

class MidiTimingCaseTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(MidiTimingCaseTest, EveryMessageFallsOnItsFrame) {
    const TimingCase& c = GetParam();
    const midi::Timeline timeline = PieceWithTempoChanges(c.division);
    const auto expected = ExpectedFrames(timeline, c.rate);
    ASSERT_EQ(expected.size(), 40u * 15);
    EXPECT_EQ(Play(timeline, c.rate, c.bufferSize, c.piece), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, MidiTimingCaseTest,
    ::testing::Values(TimingCase{"Ppqn480At44100", 480, 44100, 256, 333},
                      TimingCase{"Ppqn960At48000OneFrameAtATime", 960, 48000, 64, 1},
                      TimingCase{"Ppqn7At22050LargeBuffers", 7, 22050, 4096, 4096},
                      TimingCase{"Smpte25x40", 0xE728, 44100, 128, 500},
                      TimingCase{"Smpte24x4", 0xE804, 44100, 128, 777},
                      TimingCase{"Smpte30x80", 0xE250, 48000, 1024, 64},
                      TimingCase{"SmpteDropFrame29x80", 0xE350, 44100, 512, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// Music of a Debian package (openttd-openmsx), read where it is installed.
TEST(MidiTiming, RealMidiFilesPlayEveryMessageOnItsFrame) {
    const std::filesystem::path folder = "/usr/share/games/openttd/baseset/openmsx";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "install openttd-openmsx (scripts/install-deps.sh)";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".mid") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 3u);
    files.resize(3);
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::byte> bytes(chars.size());
        std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return std::byte(c); });
        const midi::StandardMidiFile midiFile = midi::ReadStandardMidiFile(bytes);
        const auto expected = ExpectedFrames(midiFile.timeline, 44100);
        ASSERT_GT(expected.size(), 100u);
        const auto played = Play(midiFile.timeline, 44100, 4096, 512);
        ASSERT_EQ(played.size(), expected.size());
        for (std::size_t i = 0; i < played.size(); ++i) {
            ASSERT_EQ(played[i].frame, expected[i].frame) << "message " << i;
            ASSERT_EQ(played[i].bytes, expected[i].bytes) << "message " << i;
        }
    }
}

}  // namespace
}  // namespace doz::test
