// The Win32 backend's own rules: the VWIN32 request it builds, the version
// words it accepts, and the Windows forms of its answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/owned.h"
#include "platform/win32/dos_ioctl_request.h"
#include "platform/win32/system_version.h"
#include "platform/win32/win32_platform.h"
#include "support/temp_dir.h"

namespace doz::platform::win32 {
namespace {

using test::TempDir;

TEST(MediaLockRequest, FillsTheRegistersOfTheGenericBlockIoctl) {
    const struct {
        std::uint8_t driveNumber;
        std::uint32_t parametersAddress;
    } cases[] = {{0, 0x00401000}, {3, 0x0012FF00}, {26, 0xFFFFFFFE}};
    for (const auto& c : cases) {
        const DiocRegisters registers = MakeMediaLockRequest(c.driveNumber, c.parametersAddress);
        EXPECT_EQ(registers.ebx, c.driveNumber);
        EXPECT_EQ(registers.edx, c.parametersAddress);
        EXPECT_EQ(registers.ecx, 0x0848u);
        EXPECT_EQ(registers.eax, 0x440Du);
        EXPECT_EQ(registers.edi, 0u);
        EXPECT_EQ(registers.esi, 0u);
        EXPECT_EQ(registers.flags, 1u);  // carry set in advance
    }
}

TEST(MediaLockRequest, TheBlockIsSevenRegistersInServiceOrder) {
    DiocRegisters registers;
    registers.ebx = 1;
    registers.edx = 2;
    registers.ecx = 3;
    registers.eax = 4;
    registers.edi = 5;
    registers.esi = 6;
    registers.flags = 7;
    std::uint32_t words[7] = {};
    static_assert(sizeof words == sizeof registers);
    std::memcpy(words, &registers, sizeof words);
    for (std::uint32_t i = 0; i < 7; ++i) EXPECT_EQ(words[i], i + 1);
}

TEST(MediaLockRequest, ParameterBlockNamesTheOperation) {
    EXPECT_EQ(MakeMediaLockParameters(true).operation, 0);
    EXPECT_EQ(MakeMediaLockParameters(false).operation, 1);
    EXPECT_EQ(MakeMediaLockParameters(true).lockCount, 0);
    EXPECT_EQ(MakeMediaLockParameters(false).lockCount, 0);
}

TEST(MediaLockRequest, SucceedsOnlyWhenTheCallDidAndCarryIsClear) {
    const struct {
        bool callSucceeded;
        std::uint32_t returnedFlags;
        bool expected;
    } cases[] = {
        {true, 0x0000, true},   {true, 0x0001, false},  {false, 0x0000, false},
        {false, 0x0001, false}, {true, 0xFFFE, true},   {true, 0x0247, false},
    };
    for (const auto& c : cases) {
        DiocRegisters returned;
        returned.flags = c.returnedFlags;
        EXPECT_EQ(RequestSucceeded(c.callSucceeded, returned), c.expected)
            << c.callSucceeded << " " << std::hex << c.returnedFlags;
    }
}

TEST(SystemVersion, OnlyTheWindows95FamilyFromVersion4Qualifies) {
    const struct {
        const char* system;
        std::uint32_t versionWord;
        bool qualifies;
    } cases[] = {
        {"Windows 95", 0xC0000004, true},
        {"Windows 98", 0xC0000A04, true},
        {"Windows Me", 0xC0005A04, true},
        {"9x family, later major", 0x80000005, true},
        {"9x family, major 3", 0x80000003, false},
        {"9x family, major 0", 0x80000000, false},
        {"Windows NT 4.0", 0x05650004, false},
        {"Windows XP", 0x0A280105, false},
        {"Windows 7", 0x1DB10106, false},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionQualifies(c.versionWord), c.qualifies) << c.system;
}

TEST(Win32Backend, SystemQualifiesFollowsGetVersion) {
    Win32Platform platform;
    EXPECT_EQ(platform.SystemQualifies(), VersionQualifies(GetVersion()));
}

TEST(Win32Backend, ExecutablePathIsTheModulePathOfTheProgram) {
    Win32Platform platform;
    const std::string path = platform.ExecutablePath();
    char expected[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, expected, MAX_PATH);
    EXPECT_EQ(path, expected);
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path[1], ':');
    EXPECT_NE(path.find_last_of(platform.ExecutableDirectorySeparator()), std::string::npos);
    EXPECT_EQ(platform.ExecutableDirectorySeparator(), '\\');
}

TEST(Win32Backend, KnowsNoAbsoluteFormBeyondTheWindowsOnes) {
    Win32Platform platform;
    for (const char* path : {"/work/x.arc", "C:\\x.arc", "\\x.arc", "x.arc", "\\\\server\\share\\x.arc", ""})
        EXPECT_FALSE(platform.IsNativeAbsolutePath(path)) << path;
}

TEST(Win32Backend, HandlesAreTheSystemHandles) {
    TempDir dir;
    const std::string path = dir.WriteText("five.bin", "12345");
    Win32Platform platform;
    OwnedHandle file(platform, platform.OpenForReading(path));
    ASSERT_TRUE(file.Valid());
    const HANDLE native = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(file.Get()));
    EXPECT_EQ(GetFileSize(native, nullptr), 5u);
    EXPECT_EQ(GetFileType(native), DWORD(FILE_TYPE_DISK));
}

TEST(Win32Backend, FailedOpenGivesInvalidHandleValueAndTheSystemError) {
    TempDir dir;
    Win32Platform platform;
    const Handle handle = platform.OpenForReading(dir.Native("missing.bin"));
    EXPECT_EQ(handle, kInvalidHandle);
    EXPECT_EQ(platform.LastError(), std::int32_t(ERROR_FILE_NOT_FOUND));
}

TEST(Win32Backend, SeekTellsAPositionEndingInAllOnesFromAFailure) {
    TempDir dir;
    const std::string path = dir.WriteText("data.bin", "abcdef");
    Win32Platform platform;
    OwnedHandle file(platform, platform.OpenForReading(path));
    ASSERT_TRUE(file.Valid());
    // 0xFFFFFFFF is the failure value of SetFilePointer but also a valid position.
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(platform.Seek(file.Get(), 0xFFFFFFFFll, SeekOrigin::kBegin));
    EXPECT_FALSE(platform.Seek(file.Get(), -1, SeekOrigin::kBegin));
    EXPECT_EQ(platform.LastError(), std::int32_t(ERROR_NEGATIVE_SEEK));
    ASSERT_TRUE(platform.Seek(file.Get(), -2, SeekOrigin::kEnd));
    char tail[2] = {};
    std::uint32_t got = 0;
    ASSERT_TRUE(platform.Read(file.Get(), tail, 2, got));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(std::string(tail, 2), "ef");
}

TEST(Win32Backend, ProfileValuesAreCutTo255Bytes) {
    TempDir dir;
    const std::string longValue(300, 'v');
    const std::string ini = dir.WriteText("GAME.INI", "[Path]\r\nBitmap=" + longValue + "\r\nWave=W\r\n");
    Win32Platform platform;
    EXPECT_EQ(platform.ReadProfileString("Path", "Bitmap", "", ini), std::string(255, 'v'));
    EXPECT_EQ(platform.ReadProfileString("Path", "Wave", "", ini), "W");
    EXPECT_EQ(platform.ReadProfileString("Path", "Midi", "fallback", ini), "fallback");
    EXPECT_EQ(platform.ReadProfileString("Path", "Scenario", "!", dir.Native("none.ini")), "!");
}

}  // namespace
}  // namespace doz::platform::win32
