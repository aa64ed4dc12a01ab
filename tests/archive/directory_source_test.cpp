/*
 * Checks how a startup profile is read and how the directory-backed source built on it serves
 * elements. A recording platform logs every call, so the tests can assert the order of calls.
 * ReadStartupFile turns the ten Path and Extention keys into a directory and an extension for each
 * kind, and it rejects a file whose Scenario key is absent. DirectorySource forms each request's
 * path from the kind's directory, the name and the kind's extension, then maps that file read-only
 * and hands out the view. Each GetElement opens its own file, mapping and view, and FreeElement
 * closes the three in reverse order.
 */
#include "archive/directory_source.h"

#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "support/raised_text.h"
#include "support/test_thread.h"
#include "frame/cp932.h"
#include "frame/error.h"

namespace doz::test {
namespace {

class StartupFileTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordedPlatform recorded;
    // A reference into `recorded`, which is declared first and so is built before this binds to
    // it; swapping the two members would bind the reference to an object not yet constructed.
    platform::RecordingPlatform& platform = recorded.platform;

    archive::StartupFile Read(const std::string& text) {
        // Rewrites START.INI on every call, so each read sees only the text passed in, never an
        // earlier test's keys.
        return archive::ReadStartupFile(platform.system, dir.WriteText("START.INI", text));
    }
};

TEST_F(StartupFileTest, MissingKeysTakeTheirDefaults) {
    const auto startup = Read("[Path]\r\nScenario=SCO\r\n");
    // Each kind letter with the directory and extension expected for it. Only Scenario is set, so
    // every other directory falls back to empty and every extension falls back to its kind's
    // default.
    const std::pair<char, std::pair<const char*, const char*>> expected[] = {
        {'s', {"SCO", "sco"}}, {'b', {"", "bmp"}}, {'w', {"", "wav"}},
        {'m', {"", "mds"}},    {'x', {"", "syx"}},
    };
    EXPECT_EQ(startup.directories.size(), 5u);
    EXPECT_EQ(startup.extensions.size(), 5u);
    for (const auto& [type, values] : expected) {
        EXPECT_EQ(startup.directories.at(std::uint8_t(type)), values.first) << type;
        EXPECT_EQ(startup.extensions.at(std::uint8_t(type)), values.second) << type;
    }
}

TEST_F(StartupFileTest, ReadsTheTenValuesInOrder) {
    const auto startup = Read(
        "[Path]\r\nScenario=C:\\GAME\\SCO\r\nBitmap=BMP\\\r\nWave=WAV\r\nMidi=MIDI\r\nSysEx=SYX\r\n"
        "[Extention]\r\nScenario=txt\r\nBitmap=\r\nWave=WAVE\r\nMidi=mid\r\nSysEx=ex\r\n");
    EXPECT_EQ(startup.directories.at('s'), "C:\\GAME\\SCO");
    EXPECT_EQ(startup.directories.at('b'), "BMP\\");
    EXPECT_EQ(startup.extensions.at('b'), "");  // stated empty: no default
    EXPECT_EQ(startup.extensions.at('m'), "mid");
    // Each logged line is section, key and the default passed. Scenario is asked with "!" and the
    // other four directories with an empty default, then the five extensions with their defaults,
    // always in this fixed order.
    std::vector<std::string> expected = {
        "ReadProfileString Path Scenario !", "ReadProfileString Path Bitmap ",
        "ReadProfileString Path Wave ",      "ReadProfileString Path Midi ",
        "ReadProfileString Path SysEx ",     "ReadProfileString Extention Scenario sco",
        "ReadProfileString Extention Bitmap bmp", "ReadProfileString Extention Wave wav",
        "ReadProfileString Extention Midi mds",   "ReadProfileString Extention SysEx syx"};
    EXPECT_EQ(platform.CallsOf("ReadProfileString"), expected);
}

TEST_F(StartupFileTest, RejectsAFileWithoutScenarioDirectory) {
    const std::string message = CP932("スタートアップファイルの形式が不正");
    // A literal "!" cannot be told apart from the default, so it is rejected like a missing key.
    // The other inputs have no Scenario under Path, use a wrong section name, are not profile
    // text, or are empty.
    for (const char* text : {"[Path]\r\nScenario=!\r\n", "[Path]\r\nBitmap=B\r\n",
                             "[Paths]\r\nScenario=S\r\n", "BM\x36\x04\0\0garbage", ""}) {
        EXPECT_EQ(ErrorText([&] { Read(text); }), message) << text;
    }
    // Nothing but the scenario read happens before the rejection.
    EXPECT_EQ(platform.CallsOf("ReadProfileString").back(), "ReadProfileString Path Scenario !");
    // A file that does not exist reads like one without keys, so it meets the same startup-format
    // message rather than an open failure.
    EXPECT_EQ(ErrorText([&] { archive::ReadStartupFile(platform.system, dir.Native("missing.ini")); }),
              message);
}

TEST_F(StartupFileTest, EmptyScenarioDirectoryIsAccepted) {
    // Bare LF line ends are read too, and an empty Scenario differs from the "!" default, so it is
    // accepted.
    EXPECT_EQ(Read("[Path]\nScenario=\n").directories.at('s'), "");
}

class DirectorySourceTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordedPlatform recorded;
    platform::RecordingPlatform& platform = recorded.platform;

    std::unique_ptr<archive::DirectorySource> Open(const std::string& text) {
        // Writes GAME.INI and builds a source on it from the recording platform's file services
        // and system services.
        return std::make_unique<archive::DirectorySource>(platform.files, platform.system,
                                                          dir.WriteText("GAME.INI", text));
    }
};

TEST_F(DirectorySourceTest, FormsPathsFromDirectoryNameAndExtension) {
    auto source = Open(
        "[Path]\r\nScenario=SCO\r\nBitmap=BMP\\\r\nWave=WAV/\r\nMidi=\x83\x5c\r\n"
        "[Extention]\r\nWave=\r\n");
    struct Case {
        std::uint8_t type;
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {'s', "OPEN", "SCO\\OPEN.sco"},
        {'b', "TITLE", "BMP\\TITLE.bmp"},          // already ends in "\"
        {'b', "TITLE.bmp", "BMP\\TITLE.bmp.bmp"},  // the kind's extension is always added
        {'b', "SUB\\PIC", "BMP\\SUB\\PIC.bmp"},     // names may reach into folders
        {'w', "HIT", "WAV/\\HIT."},                 // "/" is not "\"; empty extension
        {'m', "X", "\x83\x5cX.mds"},                // last byte 0x5C counts as "\"
        {'x', "GS", "\\GS.syx"},                    // empty directory: the drive's root
        {'B', "UPPER", "\\UPPER."},                 // unknown kind: neither directory nor extension
        {0x41, "A", "\\A."},
    };
    for (const Case& c : cases) EXPECT_EQ(source->ElementPath(c.type, c.name), c.path);
}

TEST_F(DirectorySourceTest, ServesFilesAsReadOnlyViews) {
    const std::string bmp = dir.Native("BMP");
    dir.WriteText("BMP/TITLE.bmp", "BM-picture");
    auto source = Open("[Path]\r\nScenario=S\r\nBitmap=" + bmp + "\r\n");
    platform.ClearCalls();
    // Two requests for one element open the file twice; each has its own view, so the pointers
    // differ.
    const std::byte* first = source->GetElement('b', "TITLE");
    const std::byte* second = source->GetElement('b', "TITLE");
    EXPECT_NE(first, second);
    EXPECT_EQ(source->GetSize(first), 10u);
    EXPECT_EQ(source->GetSize(second), 10u);
    const std::string path = bmp + "\\TITLE.bmp";
    // One request is four calls: open the file, create a mapping, map the whole file (offset 0,
    // length 0), then read the size that GetSize later reports.
    const std::vector<std::string> request = {"OpenForReading " + path, "CreateReadOnlyMapping",
                                              "MapReadOnlyView 0 0", "FileSize"};
    std::vector<std::string> expected = request;
    expected.insert(expected.end(), request.begin(), request.end());
    EXPECT_EQ(platform.Calls(), expected);

    platform.ClearCalls();
    // Giving back undoes the request in reverse: view, then mapping, then file. Afterwards the
    // freed block's size reads 0, while the other block stays intact.
    source->FreeElement(first);
    EXPECT_EQ(platform.Calls(), (std::vector<std::string>{"UnmapView", "Close mapping", "Close file"}));
    EXPECT_EQ(source->GetSize(first), 0u);
    EXPECT_EQ(BlockText(second, 10), "BM-picture");

#if !defined(_WIN32)
    // The size is the one at opening, even after the file grew. (Windows lets
    // no one write to a file that is open for reading without write sharing.)
    dir.WriteText("BMP/TITLE.bmp", "BM-picture, now longer");
    EXPECT_EQ(source->GetSize(second), 10u);
#endif
    platform.ClearCalls();
    source->FreeElement(second);
    source->FreeElement(second);  // given back already: nothing is released
    int unknown = 0;
    source->FreeElement(&unknown);
    // Only the first release of `second` made calls; the repeat and the pointer never handed out
    // add none.
    EXPECT_EQ(platform.Calls().size(), 3u);
}

TEST_F(DirectorySourceTest, FailuresNameTheFullPathAndReleaseWhatWasOpened) {
    dir.WriteText("D/EMPTY.bmp", "");
    const std::string d = dir.Native("D");
    auto source = Open("[Path]\r\nScenario=S\r\nBitmap=" + d + "\r\n");

    // The message carries the fully formed path and, in parentheses, the code the system returned.
    EXPECT_EQ(ErrorText([&] { source->GetElement('b', "MISSING"); }),
              d + "\\MISSING.bmp" + CP932(": ファイルがオープンできません(2)"));

    platform.ClearCalls();
    EXPECT_FALSE(ErrorText([&] { source->GetElement('b', "EMPTY"); }).empty());
    // The empty file was opened before the failure, so the file close is the last call made.
    EXPECT_EQ(platform.Calls().back(), "Close file");

    dir.WriteText("D/OK.bmp", "ok");
    // Makes the view step fail with code 8; the mapping and the file opened before it must then be
    // closed, mapping first.
    platform.FailOperation("MapReadOnlyView", 8);
    platform.ClearCalls();
    EXPECT_EQ(ErrorText([&] { source->GetElement('b', "OK"); }),
              d + "\\OK.bmp" + CP932(": ファイルのビューがマップできません(8)"));
    const auto calls = platform.Calls();
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"Close mapping", "Close file"}));
}

TEST_F(DirectorySourceTest, RunningOutOfMemoryBeforeTheBlockIsRecordedReleasesEverything) {
    dir.WriteText("D/OK.bmp", "ok");
    auto source = Open("[Path]\r\nScenario=S\r\nBitmap=" + dir.Native("D") + "\r\n");
    // Throws std::bad_alloc at the size step, after the view is mapped but before the block is
    // recorded; all three handles must still be released in reverse order.
    platform.RunOutOfMemoryAt("FileSize");
    platform.ClearCalls();
    EXPECT_THROW(source->GetElement('b', "OK"), std::bad_alloc);
    const auto calls = platform.Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"UnmapView", "Close mapping", "Close file"}));
}

#if !defined(_WIN32)
// On a POSIX disk: names that differ only in case, and UTF-8 names for the
// CP932 names of the logic.
TEST_F(DirectorySourceTest, FindsTheFileThePackerWouldHaveNamed) {
    dir.WriteText("scen/A.sco", "111");
    dir.WriteText("scen/a.SCO", "222");
    dir.WriteText("scen/日本.sco", "nihon");
    auto source = Open("[Path]\r\nScenario=" + dir.Native("scen") + "\r\n");
    // Request "a" forms a.sco, which exists on disk in no exact case; the expected contents fix
    // which case variant is served. The third name is a byte string in the logic's encoding that
    // must reach the UTF-8-named file written above.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "222"}, {"A", "111"}, {"\x93\xfa\x96\x7b", "nihon"}};
    for (const auto& [name, content] : cases) {
        const std::byte* block = source->GetElement('s', name);
        EXPECT_EQ(BlockText(block, source->GetSize(block)), content) << name;
        source->FreeElement(block);
    }
}
#endif

TEST_F(DirectorySourceTest, ZeroLengthFileFailsAtTheMappingStep) {
    dir.WriteText("D/EMPTY.bmp", "");
    const std::string d = dir.Native("D");
    auto source = Open("[Path]\r\nScenario=S\r\nBitmap=" + d + "\r\n");
    // The mapping step fails for an empty file. Only the text up to "(" is checked, because the
    // code after it is whatever the system returns.
    const std::string prefix = d + "\\EMPTY.bmp" + CP932(": ファイルマッピングが作成できません(");
    const std::string text = ErrorText([&] { source->GetElement('b', "EMPTY"); });
    EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
}

TEST_F(DirectorySourceTest, ElementsStillOutStayReadableAfterTheSourceIsGone) {
    dir.WriteText("D/KEEP.sco", "kept");
    auto source = Open("[Path]\r\nScenario=" + dir.Native("D") + "\r\n");
    const std::byte* block = source->GetElement('s', "KEEP");
    // Destroying the source leaves handed-out views mapped, so the block remains readable.
    source.reset();
    EXPECT_EQ(BlockText(block, 4), "kept");
}

TEST_F(DirectorySourceTest, GiveBackFromAnotherThreadWhileRequesting) {
    dir.WriteText("D/SONG.mds", "music");
    dir.WriteText("D/PIC.bmp", "picture");
    const std::string d = dir.Native("D");
    auto source = Open("[Path]\r\nScenario=S\r\nBitmap=" + d + "\r\nMidi=" + d + "\r\n");
    // Fifty rounds give the give-back on the other thread many chances to overlap a request on
    // this thread; the record of handed-out blocks must stay consistent for both.
    for (int round = 0; round < 50; ++round) {
        const std::byte* song = source->GetElement('m', "SONG");
        TestThread completion([&] { source->FreeElement(song); });
        const std::byte* picture = source->GetElement('b', "PIC");
        EXPECT_EQ(source->GetSize(picture), 7u);
        source->FreeElement(picture);
        completion.join();
    }
}

}  // namespace
}  // namespace doz::test
