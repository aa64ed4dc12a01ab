// The mds and midi commands of the vuv2 tool, run as child processes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "midi_fixtures.h"
#include "run_tool.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = DOZ_SAMPLES_DIR;

std::vector<std::byte> Song() {
    TrackBuilder track;
    track.Event(0, {0xC0, 0x0B})
        .Event(0, {0x90, 0x3C, 0x60})
        .Event(48, {0x3C, 0x00})
        .Tempo(0, 400000)
        .Text(5, "dropped")
        .SysEx(7, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .End(33);
    return MidiFile(0, 96, {track});
}

class Vuv2MidiTest : public ::testing::Test {
protected:
    TempDir dir;

    std::string Path(const std::string& relative) const { return dir.Native(relative); }

    // A startup-file tree with music elements only.
    void WriteMusicTree(const std::string& tree) const {
        fs::create_directories(Path(tree + "/scenario"));
        fs::create_directories(Path(tree + "/midi"));
        dir.WriteText(tree + "/startup.ini", "[Path]\r\nScenario=scenario\r\nMidi=midi\r\n");
    }
};

TEST_F(Vuv2MidiTest, MidiFileToElementAndBackThroughAnArchive) {
    dir.Write("song.mid", Song());
    WriteMusicTree("tree");
    const ToolRun mds = RunVuv2({"mds", Path("song.mid"), "-o", Path("tree/midi/SONG.mds")});
    EXPECT_EQ(mds.exitCode, 0) << mds.err;
    EXPECT_EQ(mds.out, Path("tree/midi/SONG.mds") +
                           ": 6 events in 1 records of at most 4096 bytes, 96 ticks per quarter note, "
                           "93 ticks (1 meta events left out)\n");
    EXPECT_EQ(mds.err, "");
    const ToolRun pack = RunVuv2({"pack", "-C", Path("tree"), "startup.ini", "-o", Path("music.arc")});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;

    // From the archive and from the tree; then converted again, the same element.
    const std::vector<std::vector<std::string>> sources = {
        {Path("music.arc")}, {"-C", Path("tree"), "startup.ini"}};
    for (const auto& source : sources) {
        std::vector<std::string> arguments{"midi"};
        arguments.insert(arguments.end(), source.begin(), source.end());
        arguments.insert(arguments.end(), {"SONG", "-o", Path("back.mid")});
        const ToolRun midi = RunVuv2(arguments);
        EXPECT_EQ(midi.exitCode, 0) << midi.err;
        EXPECT_EQ(midi.out, Path("back.mid") + ": 5 events from 1 records, 96 ticks per quarter note, 93 ticks\n");
        const ToolRun again = RunVuv2({"mds", Path("back.mid"), "-o", Path("again.mds")});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_TRUE(ReadFileBytes(Path("again.mds")) == ReadFileBytes(Path("tree/midi/SONG.mds")));
    }
}

TEST_F(Vuv2MidiTest, WritesTheSampleMusicAsAMidiFile) {
    const ToolRun run = RunVuv2({"midi", "-C", kSamples.string(), "startup.ini", "THEME", "-o", Path("theme.mid")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind(Path("theme.mid") + ": ", 0), 0u) << run.out;
    const std::vector<std::byte> file = ReadFileBytes(Path("theme.mid"));
    ASSERT_GE(file.size(), 14u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 4), "MThd");
}

TEST_F(Vuv2MidiTest, RefusesWhatItCannotConvertInOneLine) {
    dir.WriteText("garbage.mid", std::string("RIFF\x10\0\0\0RMIDdata", 16));
    dir.Write("format2.mid", MidiFile(2, 96, {TrackBuilder().End(0)}));
    dir.Write("big-sysex.mid", MidiFile(0, 96, {TrackBuilder().SysEx(0, ByteList(24, 0x22)).End(0)}));
    dir.Write("huge-sysex.mid", MidiFile(0, 96, {TrackBuilder().SysEx(0, ByteList(70000, 0x22)).End(0)}));
    dir.WriteText("odd\x01\xFF.mid", "junk");
    dir.Write("song.mid", Song());
    WriteMusicTree("tree");
    dir.WriteText("tree/midi/BAD.mds", std::string("RIFF\x04\0\0\0WAVE", 12));
    fs::create_directories(Path("folder"));
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string err;
    };
    const std::string header = ": not a Standard MIDI File (it does not start with \"MThd\")\n";
    const std::vector<Case> cases = {
        {{"mds", Path("garbage.mid"), "-o", Path("out.mds")}, 1, "vuv2: " + Path("garbage.mid") + header},
        {{"mds", Path("odd\x01\xFF.mid"), "-o", Path("out.mds")}, 1, "vuv2: " + Path("odd\\x01\\xff.mid") + header},
        {{"mds", Path("format2.mid"), "-o", Path("out.mds")}, 1,
         "vuv2: " + Path("format2.mid") +
             ": format 2 (independent sequences) does not play as one stream; only formats 0 and 1 do\n"},
        {{"mds", Path("big-sysex.mid"), "-o", Path("out.mds"), "--buffer-size", "36"}, 1,
         "vuv2: " + Path("big-sysex.mid") +
             ": the SysEx event at byte 22 takes 40 bytes in a stream buffer, more than the buffer size of 36; "
             "give --buffer-size 40 or more\n"},
        {{"mds", Path("huge-sysex.mid"), "-o", Path("out.mds"), "--buffer-size", "65532"}, 1,
         "vuv2: " + Path("huge-sysex.mid") +
             ": the SysEx event at byte 22 takes 70016 bytes in a stream buffer, more than the buffer size of "
             "65532; a stream buffer holds at most 65532 bytes\n"},
        {{"mds", Path("song.mid"), "-o", Path("folder")}, 1,
         "vuv2: " + Path("folder") + ": is a directory; give a file to write\n"},
        {{"midi", "-C", Path("tree"), "startup.ini", "BAD", "-o", Path("out.mid")}, 1,
         "vuv2: type m name \"BAD\": not a MDS file (the form type is not \"MIDS\")\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunVuv2(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[1];
        EXPECT_EQ(run.err, c.err) << c.arguments[1];
        EXPECT_EQ(run.out, "") << c.arguments[1];
    }
    EXPECT_FALSE(fs::exists(Path("out.mds")));
    EXPECT_FALSE(fs::exists(Path("out.mid")));

    // A missing element: the library's message, and no file.
    const ToolRun missing = RunVuv2({"midi", "-C", Path("tree"), "startup.ini", "NONE", "-o", Path("out.mid")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(fs::exists(Path("out.mid")));
}

TEST_F(Vuv2MidiTest, RefusesBufferSizesStreamOutputCannotTake) {
    dir.Write("song.mid", Song());
    for (const char* size : {"0", "8", "13", "4097", "65536", "-4", "abc", "", " 4096", "0x1000"}) {
        const ToolRun run = RunVuv2({"mds", Path("song.mid"), "-o", Path("out.mds"), "--buffer-size", size});
        EXPECT_EQ(run.exitCode, 2) << size;
        EXPECT_EQ(run.err, std::string("vuv2: --buffer-size must be a multiple of 4 from 12 to 65532, not \"") +
                               size + "\"\n");
    }
    EXPECT_FALSE(fs::exists(Path("out.mds")));
    dir.Write("notes.mid", MidiFile(0, 96, {TrackBuilder().Event(0, {0x90, 0x3C, 0x40}).Event(9, {0x80, 0x3C, 0}).End(0)}));
    for (const char* size : {"12", "65532", "0004096"}) {
        const ToolRun run = RunVuv2({"mds", Path("notes.mid"), "-o", Path("out.mds"), "--buffer-size", size});
        EXPECT_EQ(run.exitCode, 0) << size << "\n" << run.err;
    }
}

TEST_F(Vuv2MidiTest, RefusesAMidiFileLargerThan64MiBBeforeReadingIt) {
    const std::string huge = dir.Write("huge.mid", Song());
    ASSERT_EQ(::truncate(huge.c_str(), off_t{5} << 30), 0);  // sparse: costs no disk space
    const ToolRun run = RunVuv2({"mds", huge, "-o", Path("out.mds")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vuv2: " + huge + ": too large (5368709120 bytes; at most 67108864)\n");
    EXPECT_FALSE(fs::exists(Path("out.mds")));
}

}  // namespace
}  // namespace doz::test
