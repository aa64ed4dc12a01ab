// Files through the files service: Windows error codes, reading and
// writing, and paths found whatever the case of their names.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/owned.h"
#include "platform/services.h"
#include "support/read_all.h"
#include "support/temp_dir.h"
#include "support/test_thread.h"

namespace doz::platform {
namespace {

using test::ReadAll;

using test::TempDir;

// `relative` (with "/" separators) inside `dir`, spelled the Windows way
// below the directory itself.
std::string WindowsPathIn(const TempDir& dir, const std::string& relative) {
    std::string path = dir.Native() + "\\";
    for (char c : relative) path += (c == '/') ? '\\' : c;
    return path;
}

std::string ReadFileText(const std::filesystem::path& path) {
    const std::vector<std::byte> bytes = test::ReadFileBytes(path);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// --- Error codes of a failed open ------------------------------------------------

struct OpenFailureCase {
    const char* name;
    const char* relative;  // inside the fixture directory below
    bool forWriting;
    std::int32_t expectedError;
};

class OpenFailureTest : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailureTest, ReportsTheWindowsErrorCode) {
    const OpenFailureCase& c = GetParam();
    TempDir dir;
    dir.WriteText("present.txt", "x");
    std::filesystem::create_directory(dir.Path() / "folder");
    Files& platform = DefaultServices().files;

    const std::string path = WindowsPathIn(dir, c.relative);
    const Handle handle =
        c.forWriting ? platform.CreateForWriting(path) : platform.OpenForReading(path);
    EXPECT_FALSE(IsValid(handle));
    EXPECT_EQ(platform.LastError(), c.expectedError);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, OpenFailureTest,
    ::testing::Values(
        OpenFailureCase{"MissingFile", "absent.txt", false, error::kFileNotFound},
        OpenFailureCase{"MissingDirectory", "absent/present.txt", false, error::kPathNotFound},
        OpenFailureCase{"FileUsedAsDirectory", "present.txt/x", false, error::kPathNotFound},
        OpenFailureCase{"DirectoryOpenedAsFile", "folder", false, error::kAccessDenied},
        OpenFailureCase{"CreateInMissingDirectory", "absent/new.txt", true, error::kPathNotFound},
        OpenFailureCase{"CreateOverDirectory", "folder", true, error::kAccessDenied}),
    [](const auto& info) { return std::string(info.param.name); });

// One error code per thread, whichever service is asked for it.
TEST(PlatformFiles, LastErrorIsPerThreadAndSharedByTheServices) {
    TempDir dir;
    const Services services = DefaultServices();
    EXPECT_FALSE(IsValid(services.files.OpenForReading(WindowsPathIn(dir, "missing.txt"))));
    std::int32_t otherThread = 0;
    test::TestThread thread([&] {
        EXPECT_FALSE(IsValid(services.files.OpenForReading(WindowsPathIn(dir, "none/missing.txt"))));
        otherThread = services.system.LastError();
    });
    thread.join();
    EXPECT_EQ(otherThread, error::kPathNotFound);
    EXPECT_EQ(services.system.LastError(), error::kFileNotFound);
    EXPECT_EQ(services.files.LastError(), error::kFileNotFound);
}

TEST(PlatformFiles, EmptyPathIsAMissingPath) {
    Files& platform = DefaultServices().files;
    EXPECT_FALSE(IsValid(platform.OpenForReading("")));
    EXPECT_EQ(platform.LastError(), error::kPathNotFound);
}

// --- Reading and writing ----------------------------------------------------------

TEST(PlatformFiles, CreateReplacesExistingContents) {
    TempDir dir;
    const std::string path = dir.WriteText("out.bin", "old contents that are longer");
    Files& platform = DefaultServices().files;

    OwnedHandle file(platform, platform.CreateForWriting(path));
    ASSERT_TRUE(file.Valid()) << platform.LastError();
    std::uint32_t written = 0;
    ASSERT_TRUE(platform.Write(file.Get(), "new", 3, written));
    EXPECT_EQ(written, 3u);
    ASSERT_TRUE(file.Reset());

    EXPECT_EQ(ReadFileText(path), "new");
}

TEST(PlatformFiles, CreateMakesAnEmptyFile) {
    TempDir dir;
    Files& platform = DefaultServices().files;
    OwnedHandle file(platform, platform.CreateForWriting(dir.Native("fresh.bin")));
    ASSERT_TRUE(file.Valid()) << platform.LastError();
    EXPECT_EQ(platform.FileSize(file.Get()), 0u);
    ASSERT_TRUE(file.Reset());
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "fresh.bin"));
}

TEST(PlatformFiles, ReadAtEndOfFileSucceedsWithNothing) {
    TempDir dir;
    const std::string path = dir.WriteText("three.bin", "abc");
    Files& platform = DefaultServices().files;
    OwnedHandle file(platform, platform.OpenForReading(path));
    ASSERT_TRUE(file.Valid()) << platform.LastError();

    char buffer[10] = {};
    std::uint32_t got = 99;
    ASSERT_TRUE(platform.Read(file.Get(), buffer, sizeof buffer, got));
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(buffer, got), "abc");
    got = 99;
    EXPECT_TRUE(platform.Read(file.Get(), buffer, sizeof buffer, got));
    EXPECT_EQ(got, 0u);
}

TEST(PlatformFiles, ReadsWholeLargeRequests) {
    TempDir dir;
    const std::vector<std::byte> pattern = test::Pattern(300000, 3);
    const std::string path = dir.Write("big.bin", pattern);
    Files& platform = DefaultServices().files;
    OwnedHandle file(platform, platform.OpenForReading(path));
    ASSERT_TRUE(file.Valid());

    std::vector<std::byte> buffer(pattern.size() + 10);
    std::uint32_t got = 0;
    ASSERT_TRUE(platform.Read(file.Get(), buffer.data(), std::uint32_t(buffer.size()), got));
    ASSERT_EQ(got, pattern.size());
    buffer.resize(got);
    EXPECT_EQ(buffer, pattern);
}

struct SeekCase {
    const char* name;
    std::int64_t offset;
    SeekOrigin origin;
    const char* expectedRest;  // what reading from the new position yields
};

class SeekTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekTest, MovesTheReadPosition) {
    const SeekCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.WriteText("digits.txt", "0123456789");
    Files& platform = DefaultServices().files;
    OwnedHandle file(platform, platform.OpenForReading(path));
    ASSERT_TRUE(file.Valid());
    char first[2];
    std::uint32_t got = 0;
    ASSERT_TRUE(platform.Read(file.Get(), first, 2, got));  // position 2

    ASSERT_TRUE(platform.Seek(file.Get(), c.offset, c.origin)) << platform.LastError();
    EXPECT_EQ(ReadAll(platform, file.Get()), c.expectedRest);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, SeekTest,
    ::testing::Values(SeekCase{"FromBegin", 7, SeekOrigin::kBegin, "789"},
                      SeekCase{"BackToStart", 0, SeekOrigin::kBegin, "0123456789"},
                      SeekCase{"FromCurrent", 3, SeekOrigin::kCurrent, "56789"},
                      SeekCase{"BackFromCurrent", -1, SeekOrigin::kCurrent, "123456789"},
                      SeekCase{"FromEnd", -2, SeekOrigin::kEnd, "89"},
                      SeekCase{"PastTheEnd", 20, SeekOrigin::kBegin, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformFiles, SeekBeforeTheStartFails) {
    TempDir dir;
    const std::string path = dir.WriteText("digits.txt", "0123456789");
    Files& platform = DefaultServices().files;
    OwnedHandle file(platform, platform.OpenForReading(path));
    ASSERT_TRUE(file.Valid());
    EXPECT_FALSE(platform.Seek(file.Get(), -1, SeekOrigin::kBegin));
    EXPECT_EQ(platform.LastError(), error::kNegativeSeek);
}

TEST(PlatformFiles, FileSizeIsTheSizeOnDisk) {
    TempDir dir;
    const std::string path = dir.Write("sized.bin", test::Pattern(70000));
    Files& platform = DefaultServices().files;
    OwnedHandle file(platform, platform.OpenForReading(path));
    ASSERT_TRUE(file.Valid());
    EXPECT_EQ(platform.FileSize(file.Get()), 70000u);
}

TEST(PlatformFiles, AccessOutsideTheOpenModeIsDenied) {
    TempDir dir;
    const std::string readPath = dir.WriteText("in.txt", "abc");
    Files& platform = DefaultServices().files;
    OwnedHandle reader(platform, platform.OpenForReading(readPath));
    OwnedHandle writer(platform, platform.CreateForWriting(dir.Native("out.txt")));
    ASSERT_TRUE(reader.Valid());
    ASSERT_TRUE(writer.Valid());

    std::uint32_t count = 99;
    EXPECT_FALSE(platform.Write(reader.Get(), "x", 1, count));
    EXPECT_EQ(platform.LastError(), error::kAccessDenied);
    EXPECT_EQ(count, 0u);
    char buffer[4];
    count = 99;
    EXPECT_FALSE(platform.Read(writer.Get(), buffer, sizeof buffer, count));
    EXPECT_EQ(platform.LastError(), error::kAccessDenied);
    EXPECT_EQ(count, 0u);
}

TEST(PlatformFiles, HandlesAreDistinctAndValid) {
    TempDir dir;
    const std::string path = dir.WriteText("shared.txt", "abc");
    Files& platform = DefaultServices().files;
    OwnedHandle first(platform, platform.OpenForReading(path));
    OwnedHandle second(platform, platform.OpenForReading(path));
    ASSERT_TRUE(first.Valid());
    ASSERT_TRUE(second.Valid());
    EXPECT_NE(first.Get(), second.Get());
}

TEST(PlatformFiles, ClosedHandleIsUnknown) {
    TempDir dir;
    const std::string path = dir.WriteText("once.txt", "abc");
    Files& platform = DefaultServices().files;
    const Handle file = platform.OpenForReading(path);
    ASSERT_TRUE(IsValid(file));
    ASSERT_TRUE(platform.Close(file));

    EXPECT_FALSE(platform.Close(file));
    EXPECT_EQ(platform.LastError(), error::kInvalidHandle);
    char buffer[4];
    std::uint32_t got = 0;
    EXPECT_FALSE(platform.Read(file, buffer, sizeof buffer, got));
    EXPECT_EQ(platform.LastError(), error::kInvalidHandle);
    EXPECT_EQ(platform.FileSize(file), 0xFFFFFFFFu);
    EXPECT_EQ(platform.LastError(), error::kInvalidHandle);
    EXPECT_FALSE(platform.Seek(file, 0, SeekOrigin::kBegin));
    EXPECT_EQ(platform.LastError(), error::kInvalidHandle);
    EXPECT_FALSE(platform.Write(file, "x", 1, got));
    EXPECT_EQ(platform.LastError(), error::kInvalidHandle);
}

// --- Names found whatever their case --------------------------------------------------

struct CaseLookupCase {
    const char* name;
    const char* asked;  // "/" stands for the Windows separator
    const char* expectedContent;
};

class CaseInsensitiveOpenTest : public ::testing::TestWithParam<CaseLookupCase> {};

TEST_P(CaseInsensitiveOpenTest, FindsTheFile) {
    const CaseLookupCase& c = GetParam();
    TempDir dir;
    dir.WriteText("data/title.bmp", "title");
    dir.WriteText("Data2/Sub/Wave.WAV", "wave");
    Files& platform = DefaultServices().files;

    OwnedHandle file(platform, platform.OpenForReading(WindowsPathIn(dir, c.asked)));
    ASSERT_TRUE(file.Valid()) << platform.LastError();
    EXPECT_EQ(ReadAll(platform, file.Get()), c.expectedContent);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, CaseInsensitiveOpenTest,
    ::testing::Values(CaseLookupCase{"AsSpelled", "data/title.bmp", "title"},
                      CaseLookupCase{"UpperCaseName", "Data/TITLE.BMP", "title"},
                      CaseLookupCase{"UpperCaseDirectory", "DATA/title.bmp", "title"},
                      CaseLookupCase{"LowerCaseEverywhere", "data2/sub/wave.wav", "wave"},
                      CaseLookupCase{"MixedCase", "dAtA2/sUB/wAVE.wav", "wave"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformCaseInsensitivePaths, MissingNameIsStillMissing) {
    TempDir dir;
    dir.WriteText("data/title.bmp", "title");
    Files& platform = DefaultServices().files;
    EXPECT_FALSE(IsValid(platform.OpenForReading(WindowsPathIn(dir, "DATA/OTHER.BMP"))));
    EXPECT_EQ(platform.LastError(), error::kFileNotFound);
    EXPECT_FALSE(IsValid(platform.OpenForReading(WindowsPathIn(dir, "NOPE/TITLE.BMP"))));
    EXPECT_EQ(platform.LastError(), error::kPathNotFound);
}

std::set<std::string> Listing(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(PlatformCaseInsensitivePaths, CreateReplacesAFileOfAnotherCase) {
    TempDir dir;
    dir.WriteText("data/out.bin", "old contents");
    Files& platform = DefaultServices().files;

    OwnedHandle file(platform, platform.CreateForWriting(WindowsPathIn(dir, "DATA/OUT.BIN")));
    ASSERT_TRUE(file.Valid()) << platform.LastError();
    std::uint32_t written = 0;
    ASSERT_TRUE(platform.Write(file.Get(), "new", 3, written));
    ASSERT_TRUE(file.Reset());

    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"data"});
    EXPECT_EQ(Listing(dir.Path() / "data"), std::set<std::string>{"out.bin"});
    EXPECT_EQ(ReadFileText(dir.Path() / "data" / "out.bin"), "new");
}

TEST(PlatformCaseInsensitivePaths, CreateSpellsANewNameAsGiven) {
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "data");
    Files& platform = DefaultServices().files;

    OwnedHandle file(platform, platform.CreateForWriting(WindowsPathIn(dir, "DATA/New.Bin")));
    ASSERT_TRUE(file.Valid()) << platform.LastError();
    ASSERT_TRUE(file.Reset());

    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"data"});
    EXPECT_EQ(Listing(dir.Path() / "data"), std::set<std::string>{"New.Bin"});
}

}  // namespace
}  // namespace doz::platform
