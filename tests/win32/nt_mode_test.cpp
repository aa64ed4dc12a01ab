// With Wine reporting its default NT version, packed archives refuse to open
// while startup files still do.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "archive_writer/archive_image.h"
#include "archive/packed_archive.h"
#include "doz2orar.h"
#include "frame/cp932.h"
#include "frame/error.h"
#include "platform/owned.h"
#include "support/temp_dir.h"
#include "watched_win32_platform.h"
#include "wine_mode.h"

namespace doz::test {
namespace {

const std::string kNotWindows95 = CP932("Windows 95 以外では動作しません");

std::string ErrorText() {
    char buffer[256];
    const int length = Vuv2GetErrorText(buffer, sizeof buffer);
    return std::string(buffer, std::size_t(length));
}

// Makes `directory` the current one (and so its drive the current drive)
// until destroyed.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& directory) {
        char previous[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, previous);
        previous_ = previous;
        changed_ = SetCurrentDirectoryA(directory.c_str()) != FALSE;
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
    ~CurrentDirectory() { SetCurrentDirectoryA(previous_.c_str()); }
    bool Changed() const { return changed_; }

private:
    std::string previous_;
    bool changed_ = false;
};

class NtMode : public ::testing::Test {
protected:
    TempDir dir;
    std::string archivePath;

    void SetUp() override {
        ASSERT_FALSE(ReportsWindows9x()) << kNeedsNtMode;
        archive::ArchiveLayout layout;
        layout.copies = {{'b', "TITLE", 12, Bytes("BM-title"), 0, 0}};
        archivePath = dir.Write("game.arc", archive::BuildArchiveImage(layout));
    }
};

TEST_F(NtMode, EveryPackedArchiveOpenFailsWithTheSystemText) {
    ASSERT_GE(archivePath.size(), 3u);
    ASSERT_EQ(archivePath.substr(1, 2), ":\\");
    std::string lowerDrive = archivePath;
    lowerDrive[0] = char(std::tolower(static_cast<unsigned char>(lowerDrive[0])));
    const std::string rootRelative = archivePath.substr(2);  // no drive letter
    CurrentDirectory current(dir.Native());
    ASSERT_TRUE(current.Changed());

    for (const std::string& path : {archivePath, lowerDrive, rootRelative}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Vuv2Open(path.c_str()), nullptr);
        EXPECT_EQ(ErrorText(), kNotWindows95);
    }
}

TEST_F(NtMode, StartupFilesStillOpen) {
    dir.WriteText("SCO/OPEN.sco", "script");
    const std::string startup = dir.WriteText("GAME.INI", "[Path]\r\nScenario=" + dir.Native("SCO") + "\r\n");
    HVUV2 source = Vuv2Open(startup.c_str());
    ASSERT_NE(source, nullptr) << ErrorText();
    const void* element = Vuv2GetElement(source, 's', "OPEN");
    ASSERT_NE(element, nullptr) << ErrorText();
    ASSERT_EQ(Vuv2GetSize(source, element), 6u);
    EXPECT_EQ(std::memcmp(element, "script", 6), 0);
    EXPECT_EQ(Vuv2FreeElement(source, element), 1);
    EXPECT_EQ(Vuv2Close(source), 1);
}

TEST_F(NtMode, TheArchiveFailsBeforeAnyDeviceRequest) {
    WatchedWin32Platform platform;
    EXPECT_FALSE(platform.SystemQualifies());
    platform::OwnedHandle file(platform, platform.OpenForReading(archivePath));
    ASSERT_TRUE(file.Valid());
    try {
        archive::PackedArchive archive(platform, platform, std::move(file), 'C');
        ADD_FAILURE() << "the archive opened";
    } catch (const frame::Error& error) {
        EXPECT_EQ(error.Text(), kNotWindows95);
    }
    EXPECT_TRUE(platform.requests.empty());
}

// Without the Windows 95 device a lock request is refused, not raised.
TEST_F(NtMode, ALockRequestIsRefusedWithoutTheDevice) {
    WatchedWin32Platform platform;
    EXPECT_FALSE(platform.LockRemovableMedium(3, true));
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_FALSE(platform.requests[0].callSucceeded);
}

}  // namespace
}  // namespace doz::test
