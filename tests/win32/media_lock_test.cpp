// The removable-media lock through Wine's VWIN32 device, with Wine reporting
// Windows 95: a packed archive locks its drive at open and unlocks it at close.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "archive_writer/archive_image.h"
#include "archive/packed_archive.h"
#include "doz2orar.h"
#include "platform/owned.h"
#include "support/temp_dir.h"
#include "watched_win32_platform.h"
#include "wine_mode.h"

namespace doz::test {
namespace {

using platform::win32::kCarryFlag;
using platform::win32::kGenericBlockIoctl;
using platform::win32::kLockMedium;
using platform::win32::kLockOrUnlockRemovableMedia;
using platform::win32::kUnlockMedium;

class Win95MediaLock : public ::testing::Test {
protected:
    TempDir dir;
    std::string archivePath;

    void SetUp() override {
        ASSERT_TRUE(ReportsWindows9x()) << kNeedsWin95Mode;
        archive::ArchiveLayout layout;
        layout.copies = {{'b', "TITLE", 12, Bytes("BM-title"), 0, 0}};
        archivePath = dir.Write("game.arc", archive::BuildArchiveImage(layout));
    }

    std::unique_ptr<archive::PackedArchive> Open(platform::win32::Win32Platform& platform,
                                                 char driveLetter) {
        platform::OwnedHandle file(platform, platform.OpenForReading(archivePath));
        return std::make_unique<archive::PackedArchive>(platform, platform, std::move(file), driveLetter);
    }
};

void ExpectRequest(const RecordedDosIoctl& request, std::uint32_t driveNumber, std::uint8_t operation) {
    EXPECT_EQ(request.sent.ebx, driveNumber);
    EXPECT_NE(request.sent.edx, 0u);
    EXPECT_EQ(request.sent.ecx, kLockOrUnlockRemovableMedia);
    EXPECT_EQ(request.sent.eax, kGenericBlockIoctl);
    EXPECT_EQ(request.sent.flags, kCarryFlag);  // set before the call
    EXPECT_EQ(request.parameters.operation, operation);
    EXPECT_EQ(request.parameters.lockCount, 0);
    EXPECT_TRUE(request.callSucceeded);  // the device answers either way
}

struct DriveCase {
    const char* name;
    char driveLetter;
    std::uint32_t driveNumber;
    bool granted;  // Wine grants the lock for drives it has
};

class Win95MediaLockByDrive : public Win95MediaLock, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(Win95MediaLockByDrive, ArchiveLocksAtOpenAndUnlocksAtCloseWhenGranted) {
    const DriveCase& c = GetParam();
    WatchedWin32Platform platform;
    auto archive = Open(platform, c.driveLetter);
    ASSERT_EQ(platform.requests.size(), 1u);
    ExpectRequest(platform.requests[0], c.driveNumber, kLockMedium);
    EXPECT_EQ((platform.requests[0].returned.flags & kCarryFlag) == 0, c.granted);
    EXPECT_EQ(archive->MediaLocked(), c.granted);

    archive.reset();
    if (c.granted) {
        ASSERT_EQ(platform.requests.size(), 2u);
        ExpectRequest(platform.requests[1], c.driveNumber, kUnlockMedium);
        EXPECT_EQ(platform.requests[1].returned.flags & kCarryFlag, 0u);
    } else {
        EXPECT_EQ(platform.requests.size(), 1u);  // a refused lock is not undone
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drives, Win95MediaLockByDrive,
    ::testing::Values(DriveCase{"UpperC", 'C', 3, true}, DriveCase{"LowerC", 'c', 3, true},
                      DriveCase{"Z", 'Z', 26, true}, DriveCase{"NoLetterMeansDefaultDrive", 0, 0, true},
                      DriveCase{"NonLetterMeansDefaultDrive", '\\', 0, true},
                      DriveCase{"MissingDriveIsRefused", 'Q', 17, false}),
    [](const ::testing::TestParamInfo<DriveCase>& info) { return std::string(info.param.name); });

TEST_F(Win95MediaLock, TheBackendAloneLocksAndUnlocksADrive) {
    WatchedWin32Platform platform;
    EXPECT_TRUE(platform.SystemQualifies());
    EXPECT_TRUE(platform.LockRemovableMedium(3, true));
    EXPECT_TRUE(platform.LockRemovableMedium(3, false));
    ASSERT_EQ(platform.requests.size(), 2u);
    ExpectRequest(platform.requests[0], 3, kLockMedium);
    ExpectRequest(platform.requests[1], 3, kUnlockMedium);
}

TEST_F(Win95MediaLock, ThePlainBackendGetsTheSameAnswers) {
    platform::win32::Win32Platform platform;
    EXPECT_TRUE(platform.LockRemovableMedium(3, true));
    EXPECT_TRUE(platform.LockRemovableMedium(3, false));
    EXPECT_FALSE(platform.LockRemovableMedium(17, true));
}

// The DLL over its default backend opens packed archives on this system.
TEST_F(Win95MediaLock, TheDllOpensPackedArchives) {
    std::string lowerDrive = archivePath;
    lowerDrive[0] = char(std::tolower(static_cast<unsigned char>(lowerDrive[0])));
    for (const std::string& path : {archivePath, lowerDrive}) {
        SCOPED_TRACE(path);
        HVUV2 source = Vuv2Open(path.c_str());
        ASSERT_NE(source, nullptr);
        const void* element = Vuv2GetElement(source, 'b', "TITLE");
        ASSERT_NE(element, nullptr);
        ASSERT_EQ(Vuv2GetSize(source, element), 8u);
        EXPECT_EQ(std::memcmp(element, "BM-title", 8), 0);
        EXPECT_EQ(Vuv2FreeElement(source, element), 1);
        EXPECT_EQ(Vuv2Close(source), 1);
    }
}

}  // namespace
}  // namespace doz::test
