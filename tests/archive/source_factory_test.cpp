#include "archive/source_factory.h"

#include <gtest/gtest.h>

#include "archive/directory_source.h"
#include "archive/extract_element.h"
#include "archive/media_lock.h"
#include "archive_fixture.h"
#include "support/raised_text.h"
#include "frame/cp932.h"
#include "frame/error.h"

namespace doz::test {
namespace {

TEST(ResolveSourcePath, RelativePathsHangOffTheExecutablesDirectory) {
    RecordedPlatform recorded;
    recorded.platform.system.executablePath = "C:\\GAME\\RUN.EXE";
    recorded.platform.system.executableSeparator = '\\';
    const std::pair<const char*, const char*> cases[] = {
        {"x.arc", "C:\\GAME\\x.arc"},
        {"data/x.arc", "C:\\GAME\\data/x.arc"},
        {"..\\x.arc", "C:\\GAME\\..\\x.arc"},
        {"", "C:\\GAME\\"},
        {"\\data\\x.arc", "\\data\\x.arc"},
        {"D:x.arc", "D:x.arc"},
        {"\\\\server\\share\\x.arc", "\\\\server\\share\\x.arc"},
    };
    for (const auto& [path, resolved] : cases) {
        EXPECT_EQ(archive::ResolveSourcePath(recorded.platform.system, path), resolved) << path;
    }
    recorded.platform.system.executablePath = "RUN.EXE";  // no directory part at all
    EXPECT_EQ(archive::ResolveSourcePath(recorded.platform.system, "x.arc"), "x.arc");
}

TEST(DriveNumber, LettersCountFromAOthersMeanTheDefaultDrive) {
    const std::pair<char, int> cases[] = {{'c', 3}, {'C', 3}, {'A', 1}, {'z', 26},
                                          {'\0', 0}, {'\\', 0}, {'1', 0}, {'@', 0}};
    for (const auto& [letter, number] : cases) EXPECT_EQ(archive::DriveNumber(letter), number) << letter;
}

class SourceFactoryTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordedPlatform recorded;
    platform::RecordingPlatform& platform = recorded.platform;
};

TEST_F(SourceFactoryTest, TellsArchivesFromStartupFilesByTheFirstFourBytes) {
    archive::ArchiveLayout layout;
    layout.copies = {{'b', "A", 12, Bytes("a"), 0, 0}};
    const std::string good = WriteArchive(dir, layout, "good.arc");
    std::vector<std::byte> damaged = archive::BuildArchiveImage(layout);
    damaged[0] = std::byte{'V'};
    const std::string startupMessage = CP932("スタートアップファイルの形式が不正");

    auto source = archive::OpenElementSource(platform.Services(), good);
    EXPECT_NE(dynamic_cast<archive::PackedArchive*>(source.get()), nullptr);
    source.reset();

    const std::pair<std::string, std::vector<std::byte>> notArchives[] = {
        {"damaged.arc", damaged}, {"short.arc", Bytes("vuv")}, {"empty.arc", {}},
        {"picture.bmp", Bytes("BM\x36\x04\0\0\0\0")}};
    for (const auto& [name, bytes] : notArchives) {
        const std::string path = dir.Write(name, bytes);
        EXPECT_EQ(ErrorText([&] { archive::OpenElementSource(platform.Services(), path); }), startupMessage) << name;
    }
    const std::string ini = dir.WriteText("GAME.INI", "[Path]\r\nScenario=SCO\r\n");
    source = archive::OpenElementSource(platform.Services(), ini);
    EXPECT_NE(dynamic_cast<archive::DirectorySource*>(source.get()), nullptr);
}

TEST_F(SourceFactoryTest, MissingFileFailsWithTheOpenMessage) {
    const std::string path = dir.Native("nothing.arc");
    EXPECT_EQ(ErrorText([&] { archive::OpenElementSource(platform.Services(), path); }),
              path + CP932(": ファイルがオープンできません (2)"));
}

TEST_F(SourceFactoryTest, DriveLetterOfTheResolvedPathGoesToTheLock) {
    archive::ArchiveLayout layout;
    layout.copies = {{'b', "A", 12, Bytes("a"), 0, 0}};
    WriteArchive(dir, layout, "game.arc");
    // A relative path hangs off the (pretended) executable's directory.
    platform.system.executablePath = dir.Native("RUN.EXE");
    auto source = archive::OpenElementSource(platform.Services(), "game.arc");
    const auto locks = platform.CallsOf("LockRemovableMedium");
    ASSERT_EQ(locks.size(), 1u);
    const char first = dir.Native()[0];
    const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    const int number = letter ? (first & ~0x20) - 'A' + 1 : 0;
    EXPECT_EQ(locks[0], "LockRemovableMedium " + std::to_string(number) + " lock");
}

class ExtractElementTest : public SourceFactoryTest {
protected:
    std::unique_ptr<archive::ElementSource> source;
    void SetUp() override {
        archive::ArchiveLayout layout;
        layout.copies = {{'w', "SOUND", 12, Pattern(5000), 0, 0}};
        source = OpenArchive(platform.Services(), WriteArchive(dir, layout));
        platform.ClearCalls();
    }
};

TEST_F(ExtractElementTest, WritesTheElementInOneWrite) {
    const std::string out = dir.Native("out.wav");
    archive::ExtractElement(platform.files, *source, 'w', "SOUND", out.c_str());
    EXPECT_EQ(source->GetSize(nullptr), 0u);
    EXPECT_EQ(ReadFileBytes(out), Pattern(5000));
    // The file is closed before the element is given back.
    EXPECT_EQ(platform.Calls(), (std::vector<std::string>{"MapReadOnlyView 0 5012",
                                                          "CreateForWriting " + out, "Write 5000",
                                                          "Close file", "UnmapView"}));
}

TEST_F(ExtractElementTest, MissingElementFailsBeforeAnyFileIsCreated) {
    const std::string out = dir.Native("none.wav");
    EXPECT_FALSE(ErrorText([&] { archive::ExtractElement(platform.files, *source, 'w', "NONE", out.c_str()); })
                     .empty());
    EXPECT_TRUE(platform.CallsOf("CreateForWriting").empty());
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ExtractElementTest, FailuresCloseTheFileAndGiveTheElementBack) {
    struct Case {
        const char* operation;
        std::string message;
        bool fileLeft;
    };
    const Case cases[] = {
        {"CreateForWriting", CP932(": ファイルが作成できません (5)"), false},
        {"Write", CP932(": ファイルへ書き込めません (112)"), true},
        {"Close", CP932(": ファイルがクローズできません (6)"), true},
    };
    const std::int32_t codes[] = {5, 112, 6};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.operation);
        TempDir outDir;
        const std::string out = outDir.Native("x.wav");
        RecordedPlatform failing;
        failing.platform.FailOperation(c.operation, codes[i]);
        EXPECT_EQ(ErrorText([&] { archive::ExtractElement(failing.platform.files, *source, 'w', "SOUND",
                                                          out.c_str()); }),
                  out + c.message);
        EXPECT_EQ(std::filesystem::exists(out), c.fileLeft);
        if (c.fileLeft) {
            EXPECT_EQ(failing.platform.CallsOf("Close").size(), 1u);
        }
        // The element was given back (its view unmapped) after the failure.
        EXPECT_EQ(platform.CallsOf("UnmapView").size(), i + 1);
    }
}

}  // namespace
}  // namespace doz::test
