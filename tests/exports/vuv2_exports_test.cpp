// The Vuv2 functions as a host calls them.
#include "doz2orar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive_writer/archive_image.h"
#include "frame/cp932.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

std::string ErrorText() {
    char buffer[1024];
    const int length = Vuv2GetErrorText(buffer, sizeof buffer);
    return std::string(buffer, std::size_t(length));
}

class Vuv2Exports : public ::testing::Test {
protected:
    TempDir dir;
    std::string archivePath;
    std::string startupPath;

    void SetUp() override {
        archive::ArchiveLayout layout;
        layout.copies = {{'b', "TITLE", 12, Bytes("BM-title"), 0, 0},
                         {'A', "UPPER", 20, Bytes("type A"), 0, 0},
                         {'w', "SCRAMBLED", 40, Bytes("scrambled bytes"), 11, 22}};
        archivePath = dir.Write("game.arc", archive::BuildArchiveImage(layout));
        dir.WriteText("SCO/OPEN.sco", "script");
        startupPath = dir.WriteText("GAME.INI", "[Path]\r\nScenario=" + dir.Native("SCO") + "\r\n");
    }
};

TEST_F(Vuv2Exports, GetSizeFreeAndCloseOverBothKindsOfSource) {
    struct Case {
        std::string path;
        int type;
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {archivePath, 'b', "TITLE", "BM-title"},
        {archivePath, 0x141, "UPPER", "type A"},  // only the low byte counts
        {archivePath, 'w', "SCRAMBLED", "scrambled bytes"},
        {startupPath, 's', "OPEN", "script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVUV2 source = Vuv2Open(c.path.c_str());
        ASSERT_NE(source, nullptr) << ErrorText();
        const void* element = Vuv2GetElement(source, c.type, c.name);
        ASSERT_NE(element, nullptr) << ErrorText();
        ASSERT_EQ(Vuv2GetSize(source, element), c.bytes.size());
        EXPECT_EQ(std::memcmp(element, c.bytes.data(), c.bytes.size()), 0);
        EXPECT_EQ(Vuv2FreeElement(source, element), 1);
        EXPECT_EQ(Vuv2GetSize(source, element), 0u);
        EXPECT_EQ(Vuv2FreeElement(source, element), 1);  // unknown address: still success
        EXPECT_EQ(Vuv2Close(source), 1);
    }
    EXPECT_EQ(Vuv2Close(nullptr), 1);
}

TEST_F(Vuv2Exports, FailuresLeaveTheirTextUntilTheNextFailure) {
    HVUV2 source = Vuv2Open(archivePath.c_str());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(Vuv2GetElement(source, 'b', "NOPE"), nullptr);
    const std::string missing = std::string("NOPE: type=98(b): ") + CP932("アーカイブにありません");
    EXPECT_EQ(ErrorText(), missing);
    const void* element = Vuv2GetElement(source, 'b', "TITLE");
    EXPECT_NE(element, nullptr);
    EXPECT_EQ(ErrorText(), missing);  // a success leaves the text
    Vuv2FreeElement(source, element);
    Vuv2Close(source);

    const std::string nowhere = dir.Native("none.arc");
    EXPECT_EQ(Vuv2Open(nowhere.c_str()), nullptr);
    EXPECT_EQ(ErrorText(), nowhere + CP932(": ファイルがオープンできません (2)"));
    const std::string bitmap = dir.WriteText("pic.bmp", "BM\x36\x04");
    EXPECT_EQ(Vuv2Open(bitmap.c_str()), nullptr);
    EXPECT_EQ(ErrorText(), CP932("スタートアップファイルの形式が不正"));
}

TEST_F(Vuv2Exports, NullHandlesAndArgumentsFailWithATextInsteadOfCrashing) {
    int element = 0;
    const std::string nullHandle = CP932(": ハンドルが NULL です");
    EXPECT_EQ(Vuv2GetElement(nullptr, 'b', "X"), nullptr);
    EXPECT_EQ(ErrorText(), "Vuv2GetElement" + nullHandle);
    EXPECT_EQ(Vuv2FreeElement(nullptr, &element), 0);
    EXPECT_EQ(ErrorText(), "Vuv2FreeElement" + nullHandle);
    EXPECT_EQ(Vuv2GetSize(nullptr, &element), 0u);
    EXPECT_EQ(ErrorText(), "Vuv2GetSize" + nullHandle);
    EXPECT_EQ(Vuv2Extract(nullptr, 'b', "X", "out"), 0);
    EXPECT_EQ(ErrorText(), "Vuv2Extract" + nullHandle);
    EXPECT_EQ(Vuv2Open(nullptr), nullptr);
    EXPECT_EQ(ErrorText(), std::string("Vuv2Open") + CP932(": 引数が NULL です"));
    HVUV2 source = Vuv2Open(archivePath.c_str());
    EXPECT_EQ(Vuv2GetElement(source, 'b', nullptr), nullptr);
    EXPECT_EQ(ErrorText(), std::string("Vuv2GetElement") + CP932(": 引数が NULL です"));
    Vuv2Close(source);
}

TEST_F(Vuv2Exports, ExtractWritesTheElementOrLeavesNoFile) {
    HVUV2 source = Vuv2Open(archivePath.c_str());
    ASSERT_NE(source, nullptr);
    const std::string out = dir.Native("title.bmp");
    EXPECT_EQ(Vuv2Extract(source, 'b', "TITLE", out.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(out), Bytes("BM-title"));
    const std::string none = dir.Native("none.bmp");
    EXPECT_EQ(Vuv2Extract(source, 'b', "NONE", none.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(none));
    const std::string bad = dir.Native("no-such-dir/x.bmp");
    EXPECT_EQ(Vuv2Extract(source, 'b', "TITLE", bad.c_str()), 0);
    EXPECT_EQ(ErrorText(), bad + CP932(": ファイルが作成できません (3)"));
    Vuv2Close(source);
}

}  // namespace
}  // namespace doz::test
