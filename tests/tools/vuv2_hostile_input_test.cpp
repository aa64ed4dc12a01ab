// The vuv2 tool against hostile or careless use: outputs onto inputs, links,
// interrupted runs, FIFOs, huge files, bad copies, odd names, failing
// standard output, odd arguments and full disks. Nothing may be lost,
// nothing may hang, and every failure says what is wrong.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_writer/archive_image.h"
#include "midi_fixtures.h"
#include "run_tool.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

namespace fs = std::filesystem;
using archive::ArchiveLayout;
using archive::PlacedCopy;

const fs::path kSamples = DOZ_SAMPLES_DIR;

// 日本 in UTF-8 and in CP932.
const std::string kNihonUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC";
const std::string kNihonCp932 = "\x93\xFA\x96\x7B";

PlacedCopy Copy(char type, std::string name, std::uint32_t offset, std::vector<std::byte> data) {
    return PlacedCopy{std::uint8_t(type), std::move(name), offset, std::move(data), 0, 0};
}

std::string Text(const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every path below `root` whose file name marks a temporary of the tool.
std::vector<std::string> Temporaries(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (Contains(entry.path().filename().string(), ".vuv2-")) found.push_back(entry.path());
    }
    return found;
}

class Vuv2HostileInputTest : public ::testing::Test {
protected:
    TempDir dir;

    std::string Path(const std::string& relative) const { return dir.Native(relative); }

    // A tree with a startup file and scenario elements A (and CH1\B).
    void WriteTree(const std::string& tree) const {
        dir.WriteText(tree + "/startup.ini", "[Path]\r\nScenario=scenario\r\n");
        dir.WriteText(tree + "/scenario/A.sco", "element a");
        dir.WriteText(tree + "/scenario/CH1/B.sco", "element b");
    }

    // A small Standard MIDI File; `notes` note-on/note-off pairs.
    std::string WriteMidiFile(const std::string& file, int notes = 2) const {
        TrackBuilder track;
        for (int i = 0; i < notes; ++i) track.Event(0, {0x90, 0x3C, 0x40}).Event(24, {0x80, 0x3C, 0x00});
        return dir.Write(file, MidiFile(0, 96, {track.End(0)}));
    }

    // A startup-file tree whose music element THEME is the samples' one.
    void WriteMusicTree(const std::string& tree) const {
        dir.WriteText(tree + "/startup.ini", "[Path]\r\nScenario=scenario\r\nMidi=midi\r\n");
        fs::create_directories(Path(tree + "/scenario"));
        dir.Write(tree + "/midi/THEME.mds", ReadFileBytes(kSamples / "midi" / "THEME.mds"));
    }

    std::string PackSamples(const std::string& archive) const {
        const ToolRun run = RunVuv2({"pack", "-C", kSamples.string(), "startup.ini", "-o", Path(archive)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return Path(archive);
    }
};

TEST_F(Vuv2HostileInputTest, RefusesAnOutputThatIsOneOfItsInputs) {
    const std::string archive = PackSamples("samples.arc");
    WriteTree("tree");
    WriteMusicTree("music");
    const std::string song = WriteMidiFile("song.mid");
    fs::create_symlink(song, Path("link-to-song"));
    fs::create_symlink(archive, Path("link-to-archive"));
    fs::create_directories(Path("onto"));
    fs::copy_file(archive, Path("onto/startup.ini"));
    struct Case {
        std::vector<std::string> arguments;
        std::string input;  // the file that must stay intact
    };
    const std::vector<Case> cases = {
        {{"extract", archive, "b", "TITLE", "-o", archive}, archive},
        {{"extract", archive, "b", "TITLE", "-o", Path("link-to-archive")}, archive},
        {{"extract", "-C", Path("tree"), "startup.ini", "s", "A", "-o", Path("tree/scenario/A.sco")},
         Path("tree/scenario/A.sco")},
        {{"extract", "-C", Path("tree"), "startup.ini", "s", "CH1\\B", "-o",
          Path("tree/scenario/CH1/B.sco")},
         Path("tree/scenario/CH1/B.sco")},
        {{"extract", "-C", Path("tree"), "startup.ini", "s", "a", "-o", Path("tree/scenario/A.sco")},
         Path("tree/scenario/A.sco")},  // found whatever the case of its letters
        {{"extract", "-C", Path("tree"), "startup.ini", "s", "A", "-o", Path("tree/startup.ini")},
         Path("tree/startup.ini")},
        {{"pack", "-C", Path("tree"), "startup.ini", "-o", Path("tree/startup.ini")},
         Path("tree/startup.ini")},
        {{"pack", "-C", Path("tree"), "startup.ini", "-o", Path("tree/scenario/CH1/B.sco")},
         Path("tree/scenario/CH1/B.sco")},
        {{"extract-all", Path("onto/startup.ini"), Path("onto")}, Path("onto/startup.ini")},
        {{"mds", song, "-o", song}, song},
        {{"mds", song, "-o", Path("link-to-song")}, song},
        {{"midi", archive, "THEME", "-o", archive}, archive},
        {{"midi", archive, "THEME", "-o", Path("link-to-archive")}, archive},
        {{"midi", "-C", Path("music"), "startup.ini", "THEME", "-o", Path("music/midi/THEME.mds")},
         Path("music/midi/THEME.mds")},
        {{"midi", "-C", Path("music"), "startup.ini", "THEME", "-o", Path("music/startup.ini")},
         Path("music/startup.ini")},
        {{"render", archive, "m", "THEME", "-o", archive}, archive},
        {{"render", archive, "w", "CHIME", "-o", Path("link-to-archive")}, archive},
        {{"render", "-C", Path("music"), "startup.ini", "m", "THEME", "-o", Path("music/midi/THEME.mds")},
         Path("music/midi/THEME.mds")},
    };
    for (const Case& c : cases) {
        const std::string shown = c.arguments[0] + " -o " + c.arguments.back();
        const std::vector<std::byte> before = ReadFileBytes(c.input);
        const ToolRun run = RunVuv2(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << shown << "\n" << run.err;
        EXPECT_TRUE(Contains(run.err, ": this is the same file as the input ")) << shown << "\n" << run.err;
        EXPECT_TRUE(ReadFileBytes(c.input) == before) << shown;
        EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{}) << shown;
    }
}

TEST_F(Vuv2HostileInputTest, RefusesToReplaceAnOutputThatIsNoRegularFile) {
    const std::string archive = PackSamples("samples.arc");
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directories(Path("tree"));
    const std::string refusal = "fifo: is a FIFO, not a regular file; vuv2 replaces only regular files";
    const std::vector<std::vector<std::string>> commands = {
        {"extract", archive, "b", "TITLE", "-o", Path("fifo")},
        {"pack", "-C", kSamples.string(), "startup.ini", "-o", Path("fifo")},
        {"show", archive, "TITLE", "-o", Path("fifo")},
        {"bitmap", (kSamples / "bitmap" / "TITLE.bmp").string(), "-o", Path("fifo")},
        {"mds", WriteMidiFile("song.mid"), "-o", Path("fifo")},
        {"midi", archive, "THEME", "-o", Path("fifo")},
        {"render", archive, "m", "THEME", "-o", Path("fifo")},
        {"render", archive, "w", "CHIME", "-o", Path("fifo")},
    };
    for (const auto& command : commands) {
        const ToolRun run = RunVuv2(command);
        EXPECT_EQ(run.exitCode, 1) << command[0];
        EXPECT_NE(run.err.find(refusal), std::string::npos) << command[0] << ": " << run.err;
        EXPECT_TRUE(fs::is_fifo(Path("fifo"))) << command[0];
        EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{}) << command[0];
    }
}

TEST_F(Vuv2HostileInputTest, NeverWritesThroughALinkItDidNotCreate) {
    const std::string archive = PackSamples("samples.arc");
    dir.WriteText("victim", "victim");
    fs::create_directories(Path("outside"));

    // A linked kind folder: refused, nothing written outside.
    fs::create_directories(Path("folder-link"));
    fs::create_directory_symlink(Path("outside"), Path("folder-link/scenario"));
    ToolRun run = RunVuv2({"extract-all", archive, Path("folder-link")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "vuv2: " + Path("folder-link/scenario") +
                                      ": is a symbolic link; vuv2 does not write through a link "
                                      "it did not create\n"))
        << run.err;
    EXPECT_TRUE(fs::is_empty(Path("outside")));

    // A linked subfolder: that element is refused, the others are written.
    fs::create_directories(Path("sub-link/scenario"));
    fs::create_directory_symlink(Path("outside"), Path("sub-link/scenario/CH1"));
    run = RunVuv2({"extract-all", archive, Path("sub-link")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "vuv2: type s name \"CH1\\START\": " + Path("sub-link/scenario/CH1") +
                                      ": is a symbolic link"))
        << run.err;
    EXPECT_TRUE(fs::is_empty(Path("outside")));
    EXPECT_TRUE(fs::is_regular_file(Path("sub-link/scenario/OPENING.sco")));

    // Links at the final names are replaced, their targets left alone.
    fs::create_directories(Path("file-link/scenario"));
    fs::create_symlink(Path("victim"), Path("file-link/startup.ini"));
    fs::create_symlink(Path("victim"), Path("file-link/scenario/OPENING.sco"));
    run = RunVuv2({"extract-all", archive, Path("file-link")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(fs::is_symlink(Path("file-link/startup.ini")));
    EXPECT_FALSE(fs::is_symlink(Path("file-link/scenario/OPENING.sco")));
    EXPECT_EQ(Text(ReadFileBytes(Path("victim"))), "victim");

    // pack: a planted OUT.part link, and OUT itself a link.
    fs::create_symlink(Path("victim"), Path("out.arc.part"));
    fs::create_symlink(Path("victim"), Path("linked.arc"));
    for (const char* output : {"out.arc", "linked.arc"}) {
        run = RunVuv2({"pack", "-C", kSamples.string(), "startup.ini", "-o", Path(output)});
        EXPECT_EQ(run.exitCode, 0) << output << "\n" << run.err;
        EXPECT_FALSE(fs::is_symlink(Path(output))) << output;
        EXPECT_TRUE(ReadFileBytes(Path(output)) == ReadFileBytes(archive)) << output;
    }
    EXPECT_EQ(Text(ReadFileBytes(Path("victim"))), "victim");
}

TEST_F(Vuv2HostileInputTest, AnInterruptedRunLeavesNoPartialFile) {
    const std::string archive = PackSamples("samples.arc");
    dir.WriteText("old/out.arc", "old archive");
    dir.WriteText("old/one.out", "old element");
    dir.WriteText("old/song.mds", "old music");
    const std::string song = WriteMidiFile("song.mid");
    struct Case {
        std::vector<std::string> arguments;
        const char* signalAt;        // the output being written when the signal comes
        std::string absent;          // must not exist afterwards ("" for none)
        std::string unchanged;       // must keep its old bytes ("" for none)
        const char* oldText;
    };
    const std::vector<Case> cases = {
        {{"pack", "-C", kSamples.string(), "startup.ini", "-o", Path("old/out.arc")}, "out.arc", "",
         Path("old/out.arc"), "old archive"},
        {{"pack", "-C", kSamples.string(), "startup.ini", "-o", Path("new.arc")}, "new.arc",
         Path("new.arc"), "", ""},
        {{"extract", archive, "b", "TITLE", "-o", Path("old/one.out")}, "one.out", "",
         Path("old/one.out"), "old element"},
        {{"extract-all", archive, Path("tree")}, "START.sco", Path("tree/scenario/CH1/START.sco"),
         "", ""},
        {{"mds", song, "-o", Path("old/song.mds")}, "song.mds", "", Path("old/song.mds"), "old music"},
        {{"midi", archive, "THEME", "-o", Path("theme.mid")}, "theme.mid", Path("theme.mid"), "", ""},
        {{"render", archive, "m", "THEME", "-o", Path("theme.wav")}, "theme.wav", Path("theme.wav"), "", ""},
        // Sound is written by the output's own thread.
        {{"render", archive, "w", "CHIME", "-o", Path("chime.wav")}, "chime.wav", Path("chime.wav"), "", ""},
    };
    for (const Case& c : cases) {
        ToolRunOptions options;
        options.environment = {std::string("VUV2_TEST_SIGNAL_WRITING=") + c.signalAt};
        const ToolRun run = RunVuv2(c.arguments, options);
        EXPECT_EQ(run.signal, SIGTERM) << c.signalAt << "\n" << run.err;
        if (!c.absent.empty()) {
            EXPECT_FALSE(fs::exists(c.absent)) << c.signalAt;
        }
        if (!c.unchanged.empty()) {
            EXPECT_EQ(Text(ReadFileBytes(c.unchanged)), c.oldText) << c.signalAt;
        }
        EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{}) << c.signalAt;
    }
}

TEST_F(Vuv2HostileInputTest, RefusesFifosDevicesAndFoldersBeforeReading) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directories(Path("folder"));
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string fifo = Path("fifo") + ": is a FIFO, not a regular file\n";
    const std::string folder = Path("folder") + ": is a directory, not a file\n";
    const std::vector<Case> cases = {
        {{"list", Path("fifo")}, fifo},
        {{"verify", Path("fifo")}, fifo},
        {{"cat", Path("fifo"), "s", "A"}, fifo},
        {{"extract-all", Path("fifo"), Path("out")}, fifo},
        {{"pack", Path("fifo"), "-o", Path("x.arc")}, fifo},
        {{"list", Path("folder")}, folder},
        {{"verify", Path("folder")}, folder},
        {{"cat", Path("folder"), "s", "A"}, folder},
        {{"list", "/dev/null"}, "/dev/null: is a character device, not a regular file\n"},
        {{"mds", Path("fifo"), "-o", Path("x.mds")}, fifo},
        {{"mds", Path("folder"), "-o", Path("x.mds")}, folder},
        {{"mds", "/dev/zero", "-o", Path("x.mds")}, "/dev/zero: is a character device, not a regular file\n"},
        {{"midi", Path("fifo"), "THEME", "-o", Path("x.mid")}, fifo},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunVuv2(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments[0] << " " << c.arguments[1] << "\n" << run.err;
        EXPECT_EQ(run.err, "vuv2: " + c.message) << c.arguments[0];
    }
}

TEST_F(Vuv2HostileInputTest, ShowsTrueSizesOfArchivesOver4GiB) {
    ArchiveLayout layout;
    layout.copies = {Copy('s', "A", 16, Pattern(40)), Copy('s', "A", 64, Pattern(40))};
    const std::string archive = dir.Write("huge.arc", archive::BuildArchiveImage(layout));
    const std::uint64_t size = (std::uint64_t{1} << 32) + 4096;
    ASSERT_EQ(::truncate(archive.c_str(), off_t(size)), 0);  // sparse: costs no disk space
    const std::string note =
        "note: the file has 4294971392 bytes, more than the 4 GiB (4294967296 bytes) that an "
        "archive's 32-bit offsets can address; the bytes beyond are never read\n";

    const ToolRun list = RunVuv2({"list", archive});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out.rfind(archive + ": 1 elements, 2 copies, table at 65536, 4294971392 bytes\n" +
                                 note, 0),
              0u)
        << list.out;
    const ToolRun json = RunVuv2({"list", "--json", archive});
    EXPECT_TRUE(Contains(json.out, "\"file_size\":4294971392,")) << json.out;

    const ToolRun verify = RunVuv2({"verify", archive});
    EXPECT_EQ(verify.exitCode, 0) << verify.out;
    EXPECT_EQ(verify.out, "note: " + archive + ": " + note.substr(6) + archive +
                              ": OK, 1 elements, 2 copies\n");
}

TEST_F(Vuv2HostileInputTest, VerifyBlamesTheCopiesThatDifferFromTheMajority) {
    const std::string majority = "differs from the bytes that ";
    const std::string noMajority = "differs from another copy, and no majority of copies tells which is right";
    struct Case {
        std::vector<std::uint8_t> salts;  // one per copy: equal salts, equal bytes
        std::vector<std::string> bad;     // "copy N: reason", in order
    };
    const std::vector<Case> cases = {
        {{9, 1, 1}, {"copy 1 at offset 16, size 40: " + majority + "2 of the 3 readable copies hold"}},
        {{1, 9, 1}, {"copy 2 at offset 116, size 40: " + majority + "2 of the 3 readable copies hold"}},
        {{1, 1, 9}, {"copy 3 at offset 216, size 40: " + majority + "2 of the 3 readable copies hold"}},
        {{1, 2}, {"copy 1 at offset 16, size 40: " + noMajority, "copy 2 at offset 116, size 40: " + noMajority}},
        {{1, 1, 2, 3}, {"copy 3 at offset 216, size 40: " + majority + "2 of the 4 readable copies hold",
                        "copy 4 at offset 316, size 40: " + majority + "2 of the 4 readable copies hold"}},
        {{1, 2, 2, 1}, {"copy 1 at offset 16, size 40: " + noMajority, "copy 2 at offset 116, size 40: " + noMajority,
                        "copy 3 at offset 216, size 40: " + noMajority, "copy 4 at offset 316, size 40: " + noMajority}},
        {{4, 4, 4}, {}},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        ArchiveLayout layout;
        for (std::size_t i = 0; i < c.salts.size(); ++i) {
            layout.copies.push_back(Copy('s', "E", std::uint32_t(16 + 100 * i), Pattern(40, c.salts[i])));
        }
        const std::string archive = dir.Write("m" + std::to_string(n) + ".arc", archive::BuildArchiveImage(layout));
        std::string expected;
        for (const std::string& line : c.bad) expected += "BAD type s name \"E\" " + line + "\n";
        expected += c.bad.empty() ? archive + ": OK, 1 elements, " + std::to_string(c.salts.size()) + " copies\n"
                                  : archive + ": " + std::to_string(c.bad.size()) + " bad cop" +
                                        (c.bad.size() == 1 ? "y" : "ies") + " of " +
                                        std::to_string(c.salts.size()) + "\n";
        const ToolRun run = RunVuv2({"verify", archive});
        EXPECT_EQ(run.out, expected) << n;
        EXPECT_EQ(run.exitCode, c.bad.empty() ? 0 : 1) << n;
    }
}

TEST_F(Vuv2HostileInputTest, ExtractAllGoesOnPastBadElementsAndReportsEach) {
    ArchiveLayout layout;
    layout.tableOffset = 65536;
    layout.copies = {
        Copy('s', "FIRST", 16, Bytes("first")),
        Copy('s', "GONE", 65536 + 6 * 32 + 64, Pattern(64)),  // beyond the end of the file
        Copy('A', "X", 100, Bytes("file x")),
        Copy('A', "X\\Y", 200, Bytes("x/y needs a folder X")),
        Copy('s', "LAST", 300, Bytes("last")),
        Copy('s', "BAD\x83", 400, Bytes("not cp932")),
    };
    std::vector<std::byte> bytes = archive::BuildArchiveImage(layout);
    bytes.resize(65536 + 6 * 32);
    const std::string archive = dir.Write("bad.arc", bytes);

    const ToolRun run = RunVuv2({"extract-all", archive, Path("out")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Contains(run.err, "vuv2: type s name \"GONE\": ")) << run.err;
    EXPECT_TRUE(Contains(run.err, "vuv2: type A name \"X\\Y\": " + Path("out/type-065/X") +
                                      ": is a file, where a folder is needed; nothing written for it\n"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "vuv2: refused type s name \"BAD\\x83\": the name is not valid CP932, "
                                  "so it has no file name; nothing written for it\n"))
        << run.err;
    EXPECT_EQ(Text(ReadFileBytes(Path("out/scenario/FIRST.sco"))), "first");
    EXPECT_EQ(Text(ReadFileBytes(Path("out/scenario/LAST.sco"))), "last");
    EXPECT_EQ(Text(ReadFileBytes(Path("out/type-065/X"))), "file x");
    EXPECT_TRUE(Contains(run.out, "extracted 3 of 6 elements to " + Path("out") + ";")) << run.out;
    EXPECT_TRUE(Contains(run.out, "\n3 element(s) failed; see the messages above\n")) << run.out;
}

TEST_F(Vuv2HostileInputTest, FileNamesAreUtf8OnDiskAndCp932InArchives) {
    // extract-all writes a CP932 name as its UTF-8 file name.
    ArchiveLayout layout;
    layout.copies = {Copy('s', kNihonCp932, 16, Bytes("nihon")),
                     Copy('s', "CH\\" + kNihonCp932, 32, Bytes("deep"))};
    const std::string archive = dir.Write("j.arc", archive::BuildArchiveImage(layout));
    const ToolRun extracted = RunVuv2({"extract-all", archive, Path("tree")});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.err;
    EXPECT_EQ(Text(ReadFileBytes(Path("tree/scenario/" + kNihonUtf8 + ".sco"))), "nihon");
    EXPECT_EQ(Text(ReadFileBytes(Path("tree/scenario/CH/" + kNihonUtf8 + ".sco"))), "deep");

    // A UTF-8 NAME argument is converted whatever the locale; raw CP932 is taken as it is.
    for (const std::string& name : {kNihonUtf8, kNihonCp932}) {
        for (const char* locale : {"C.UTF-8", "C"}) {
            const ToolRun cat = RunVuv2({"cat", archive, "s", name}, {}, locale);
            EXPECT_EQ(cat.exitCode, 0) << locale << "\n" << cat.err;
            EXPECT_EQ(cat.out, "nihon") << locale;
        }
    }
    const ToolRun emoji = RunVuv2({"cat", archive, "s", "\xF0\x9F\x98\x80"});
    EXPECT_EQ(emoji.exitCode, 2);
    EXPECT_EQ(emoji.err, "vuv2: the name \"\xF0\x9F\x98\x80\" has a character that CP932, the code "
                         "page of element names, cannot hold\n");

    // pack refuses file names that have no CP932 form, naming them.
    struct Case {
        std::string file;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"BAD\xFF.sco", "BAD\\xff.sco"},
        {"\xF0\x9F\x98\x80.sco", "\xF0\x9F\x98\x80.sco"},
        {"caf\xC3\xA9.sco", "caf\xC3\xA9.sco"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string tree = "bad" + std::to_string(i);
        dir.WriteText(tree + "/startup.ini", "[Path]\r\nScenario=scenario\r\n");
        dir.WriteText(tree + "/scenario/OK.sco", "ok");
        dir.WriteText(tree + "/scenario/" + cases[i].file, "bad");
        const ToolRun run = RunVuv2({"pack", "-C", Path(tree), "startup.ini", "-o", Path(tree + ".arc")});
        EXPECT_EQ(run.exitCode, 1) << cases[i].shown;
        EXPECT_TRUE(Contains(run.err, "vuv2: scenario/" + cases[i].shown +
                                          ": the name is not valid UTF-8 or has a character that "
                                          "CP932, the code page of element names, cannot hold\n"))
            << run.err;
        EXPECT_FALSE(fs::exists(Path(tree + ".arc")));
    }
}

// Needs the platform backend that converts CP932 paths to UTF-8 on this
// system: with a backend that opens the raw CP932 bytes, the directory
// source does not find scenario/日本.sco.
TEST_F(Vuv2HostileInputTest, JapaneseNamesSurvivePackExtractAllPack) {
    dir.WriteText("tree/startup.ini", "[Path]\r\nScenario=scenario\r\n");
    dir.WriteText("tree/scenario/" + kNihonUtf8 + ".sco", "nihon");
    dir.WriteText("tree/scenario/CH/" + kNihonUtf8 + ".sco", "deep");
    const ToolRun packed = RunVuv2({"pack", "-C", Path("tree"), "startup.ini", "-o", Path("first.arc")});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    const ToolRun json = RunVuv2({"list", "--json", Path("first.arc")});
    EXPECT_TRUE(Contains(json.out, "\"name\":\"" + kNihonUtf8 + "\",\"name_hex\":\"93fa967b\"")) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"name_hex\":\"43485c93fa967b\"")) << json.out;
    const ToolRun cat = RunVuv2({"cat", "-C", Path("tree"), "startup.ini", "s", kNihonUtf8});
    EXPECT_EQ(cat.out, "nihon") << cat.err;
    ASSERT_EQ(RunVuv2({"extract-all", Path("first.arc"), Path("again")}).exitCode, 0);
    ASSERT_EQ(RunVuv2({"pack", Path("again/startup.ini"), "-o", Path("second.arc")}).exitCode, 0);
    EXPECT_TRUE(ReadFileBytes(Path("first.arc")) == ReadFileBytes(Path("second.arc")));
}

TEST_F(Vuv2HostileInputTest, KeepsTheTerminalAndJsonSafeFromAnyBytes) {
    ArchiveLayout layout;
    layout.copies = {Copy('s', "A\x1b[2J", 16, Bytes("a")), Copy('s', "B\nC", 32, Bytes("b")),
                     Copy('s', "\x83\x5E\xFF", 48, Bytes("c"))};
    const std::string archive = dir.Write("odd\xFF\x01.arc", archive::BuildArchiveImage(layout));
    const std::string shownArchive = Path("odd\\xff\\x01.arc");

    const ToolRun list = RunVuv2({"list", archive});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(list.out.rfind(shownArchive + ": 3 elements", 0), 0u) << list.out;
    EXPECT_TRUE(Contains(list.out, "\ns    A\\x1b[2J ")) << list.out;
    EXPECT_TRUE(Contains(list.out, "\ns    B\\nC ")) << list.out;
    EXPECT_TRUE(Contains(list.out, "\ns    \xE3\x82\xBF\\xff ")) << list.out;  // タ, then the bad byte

    const ToolRun json = RunVuv2({"list", "--json", archive});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"archive\":\"" + Path("odd\\ufffd\\u0001.arc") + "\",", 0), 0u) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"name\":\"A\\u001b[2J\",\"name_hex\":\"411b5b324a\"")) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"name\":\"B\\u000aC\",")) << json.out;

    // A library message about a path that is not CP932 stays readable.
    dir.WriteText("tree/startup.ini", "[Path]\r\nScenario=bad\xFF\r\n");
    const ToolRun cat = RunVuv2({"cat", "-C", Path("tree"), "startup.ini", "s", "X"});
    EXPECT_EQ(cat.exitCode, 1);
    // "...: ファイルがオープンできません(2)"
    EXPECT_TRUE(Contains(cat.err, "bad\\xff\\X.sco: \xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"))
        << cat.err;
}

TEST_F(Vuv2HostileInputTest, AFailedWriteToStandardOutputIsAnError) {
    const std::string archive = PackSamples("samples.arc");
    const std::vector<std::vector<std::string>> commands = {
        {"list", archive},
        {"list", "--json", archive},
        {"verify", archive},
        {"cat", archive, "b", "TITLE"},
        {"extract-all", archive, Path("tree")},
        {"pack", "-C", kSamples.string(), "startup.ini", "-o", Path("again.arc")},
        {"mds", WriteMidiFile("song.mid"), "-o", Path("song.mds")},
        {"midi", archive, "THEME", "-o", Path("theme.mid")},
        {"render", archive, "w", "CHIME", "-o", Path("chime.wav")},
    };
    for (const auto& command : commands) {
        ToolRunOptions full;
        full.standardOutput = "/dev/full";
        const ToolRun run = RunVuv2(command, full);
        EXPECT_EQ(run.exitCode, 1) << command[0];
        EXPECT_TRUE(Contains(run.err, "vuv2: cannot write to standard output: No space left on device\n"))
            << command[0] << "\n" << run.err;

        ToolRunOptions closed;
        closed.closeStandardOutput = true;
        const ToolRun without = RunVuv2(command, closed);
        EXPECT_EQ(without.exitCode, 1) << command[0];
        EXPECT_TRUE(Contains(without.err, "vuv2: cannot write to standard output: Bad file descriptor\n"))
            << command[0] << "\n" << without.err;
    }
    // The archive was not taken for standard output.
    EXPECT_TRUE(ReadFileBytes(Path("again.arc")) == ReadFileBytes(archive));
}

TEST_F(Vuv2HostileInputTest, ArgumentsMeanOneThingOrAreRefused) {
    const std::string archive = PackSamples("samples.arc");
    for (const char* seed : {"-1", "18446744073709551616", "1e3", "", " 5"}) {
        const ToolRun run = RunVuv2({"pack", "-C", kSamples.string(), "startup.ini", "-o",
                                     Path("s.arc"), "--scramble", "--seed", seed});
        EXPECT_EQ(run.exitCode, 2) << seed;
        EXPECT_TRUE(Contains(run.err, "vuv2: --seed must be a whole number from 0 to "
                                      "18446744073709551615")) << seed << "\n" << run.err;
        EXPECT_FALSE(fs::exists(Path("s.arc"))) << seed;
    }
    const ToolRun biggest = RunVuv2({"pack", "-C", kSamples.string(), "startup.ini", "-o",
                                     Path("s.arc"), "--scramble", "--seed", "18446744073709551615"});
    EXPECT_EQ(biggest.exitCode, 0) << biggest.err;

    // -C before the command, as with git -C.
    const ToolRun before = RunVuv2({"-C", kSamples.string(), "cat", "startup.ini", "b", "TITLE"});
    EXPECT_EQ(before.exitCode, 0) << before.err;
    EXPECT_EQ(before.out, Text(ReadFileBytes(kSamples / "bitmap/TITLE.bmp")));

    // Leading zeros in TYPE: "0098" is "b" as "098" is.
    for (const char* type : {"98", "098", "0098", "b"}) {
        const ToolRun run = RunVuv2({"cat", archive, type, "TITLE"});
        EXPECT_EQ(run.exitCode, 0) << type << "\n" << run.err;
    }

    // A startup file with a byte order mark: the library refuses it, the tool says why.
    dir.WriteText("bom/startup.ini", "\xEF\xBB\xBF[Path]\r\nScenario=scenario\r\n");
    dir.WriteText("bom/scenario/A.sco", "a");
    const ToolRun bom = RunVuv2({"cat", "-C", Path("bom"), "startup.ini", "s", "A"});
    EXPECT_EQ(bom.exitCode, 1);
    EXPECT_TRUE(Contains(bom.err, "vuv2: note: startup.ini starts with a UTF-8 byte order mark, "
                                  "which a startup file must not have; save it without one\n"))
        << bom.err;

    // A folder with "\" in its path: the library could not open a tree there.
    for (const bool relative : {false, true}) {
        std::vector<std::string> arguments{"extract-all", archive, Path("back\\slash")};
        if (relative) arguments.push_back("--relative");
        const ToolRun slash = RunVuv2(arguments);
        EXPECT_EQ(slash.exitCode, 1) << relative;
        EXPECT_EQ(slash.err, "vuv2: " + Path("back\\slash") +
                                 ": the library reads \"\\\" in a path as a folder separator, so it "
                                 "could not open a tree in this folder; choose another\n");
        EXPECT_FALSE(fs::exists(Path("back\\slash"))) << relative;
    }
}

TEST_F(Vuv2HostileInputTest, RenderRefusesWhatItCannotPlayWithOneLine) {
    const std::string archive = PackSamples("samples.arc");
    fs::create_directories(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("fifo.sf2").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"render", archive, "s", "OPENING", "-o", Path("x.wav")}, 2,
         "vuv2: TYPE must be m (music) or w (sound), not \"s\"\n"},
        {{"render", archive, "w", "THEME", "-o", Path("x.wav")}, 1,
         "vuv2: THEME: type=119(w): アーカイブにありません\n"},
        {{"render", archive, "m", "NOSUCH", "-o", Path("x.wav")}, 1,
         "vuv2: NOSUCH: type=109(m): アーカイブにありません\n"},
        {{"render", archive, "m", "THEME", "-o", Path("folder")}, 1,
         "vuv2: " + Path("folder") + ": is a directory; give a file to write\n"},
        {{"render", archive, "m", "THEME", "-o", "/dev/null"}, 1,
         "vuv2: /dev/null: is a character device, not a regular file; vuv2 replaces only regular files\n"},
        {{"render", archive, "m", "THEME", "-o", Path("x.wav"), "--rate", "7999"}, 2,
         "vuv2: --rate must be a whole number from 8000 to 192000, not \"7999\"\n"},
        {{"render", archive, "m", "THEME", "-o", Path("x.wav"), "--loops", "0"}, 2,
         "vuv2: --loops must be a whole number from 1 to 1000, not \"0\"\n"},
        {{"render", archive, "m", "THEME", "-o", Path("x.wav"), "--soundfont", Path("fifo.sf2")}, 1,
         "vuv2: SoundFont " + Path("fifo.sf2") + ": is a FIFO, not a regular file\n"},
        {{"render", archive, "m", "THEME", "-o", Path("x.wav"), "--soundfont", Path("none.sf2")}, 1,
         "vuv2: SoundFont " + Path("none.sf2") + ": cannot open: No such file or directory\n"},
        {{"render", archive, "m", "THEME", "-o", Path("x.wav"), "--soundfont", archive}, 1,
         "vuv2: SoundFont " + archive + ": is no SoundFont (SF2 or DLS file)\n"},
        {{"play", archive, "b", "TITLE"}, 2, "vuv2: TYPE must be m (music) or w (sound), not \"b\"\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunVuv2(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message << run.err;
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(fs::exists(Path("x.wav"))) << c.message;
        EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{}) << c.message;
    }
    EXPECT_TRUE(fs::is_fifo(Path("fifo.sf2")));
}

// A small file system that fills up: needs the right to mount (root).
class Vuv2FullDiskTest : public Vuv2HostileInputTest {
protected:
    void SetUp() override {
        fs::create_directories(Path("small"));
        if (::mount("tmpfs", Path("small").c_str(), "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "cannot mount a small tmpfs here";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(Path("small").c_str(), MNT_DETACH);
    }
    // Fills the small file system to the last byte.
    void Fill() const {
        const int fd = ::open(Path("small/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
    }

private:
    bool mounted_ = false;
};

TEST_F(Vuv2FullDiskTest, SaysWhichFileAndWhyAndLeavesNothingHalfWritten) {
    dir.Write("tree/scenario/BIG.sco", Pattern(200000));
    dir.WriteText("tree/startup.ini", "[Path]\r\nScenario=scenario\r\n");
    const ToolRun pack = RunVuv2({"pack", "-C", Path("tree"), "startup.ini", "-o", Path("small/big.arc")});
    EXPECT_EQ(pack.exitCode, 1);
    EXPECT_TRUE(Contains(pack.err, "\nvuv2: " + Path("small/big.arc") +
                                       ": cannot write: No space left on device\n"))
        << pack.err;
    EXPECT_TRUE(fs::is_empty(Path("small")));

    const ToolRun packedElsewhere = RunVuv2({"pack", "-C", Path("tree"), "startup.ini", "-o", Path("big.arc")});
    ASSERT_EQ(packedElsewhere.exitCode, 0) << packedElsewhere.err;
    Fill();
    const ToolRun extract = RunVuv2({"extract-all", Path("big.arc"), Path("small/tree")});
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_TRUE(Contains(extract.err, Path("small/tree/startup.ini") + ": cannot write: No space left on device"))
        << extract.err;
    EXPECT_FALSE(fs::exists(Path("small/tree/startup.ini")));
    EXPECT_EQ(Temporaries(Path("small")), std::vector<std::string>{});

    // 6,000 notes: 144,000 bytes of stream events.
    const ToolRun mds = RunVuv2({"mds", WriteMidiFile("many.mid", 6000), "-o", Path("small/many.mds")});
    EXPECT_EQ(mds.exitCode, 1);
    EXPECT_EQ(mds.err, "vuv2: " + Path("small/many.mds") + ": cannot write: No space left on device\n");
    EXPECT_FALSE(fs::exists(Path("small/many.mds")));
    EXPECT_EQ(Temporaries(Path("small")), std::vector<std::string>{});

    // Eight seconds of music: 1.4 MB of samples, written by the tool's pulls;
    // a long sound: written by the output's thread.
    ::unlink(Path("small/filler").c_str());
    const ToolRun samples = RunVuv2({"pack", "-C", kSamples.string(), "startup.ini", "-o", Path("samples.arc")});
    ASSERT_EQ(samples.exitCode, 0) << samples.err;
    for (const char* type : {"m", "w"}) {
        const std::string name = std::string(type) == "m" ? "THEME" : "CHIME";
        const ToolRun render = RunVuv2({"render", Path("samples.arc"), type, name, "--loops", "200", "-o",
                                        Path("small/out.wav")});
        EXPECT_EQ(render.exitCode, 1) << type;
        EXPECT_EQ(render.err, "vuv2: " + Path("small/out.wav") + ": cannot write: No space left on device\n")
            << type;
        EXPECT_FALSE(fs::exists(Path("small/out.wav"))) << type;
        EXPECT_EQ(Temporaries(Path("small")), std::vector<std::string>{}) << type;
    }
}

}  // namespace
}  // namespace doz::test
