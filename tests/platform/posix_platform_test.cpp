// What only the POSIX backend does: spelling Windows paths the POSIX way,
// errno translation, and the guards a POSIX file system needs.
#include "platform/posix/posix_platform.h"
#include "platform/services.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/owned.h"
#include "platform/posix/ini_reader.h"
#include "platform/posix/path_encoding.h"
#include "platform/posix/path_translation.h"
#include "platform/posix/windows_error.h"
#include "platform/services.h"
#include "support/read_all.h"
#include "support/temp_dir.h"

namespace doz::platform::posix {
namespace {

using test::ReadAll;

using test::TempDir;

// The directory's absolute path spelled as Windows would: drive C and "\".
std::string AsDriveCPath(const TempDir& dir, const std::string& relative) {
    // Prefixes the native path with C: and turns each '/' into '\'. For example, a native
    // /tmp/d/GAME/START.INI becomes C:\tmp\d\GAME\START.INI. The tests rely on the drive being
    // dropped again to land back in the same directory.
    std::string path = "C:";
    for (char c : dir.Native(relative)) path += (c == '/') ? '\\' : c;
    return path;
}

// --- Path spelling ---------------------------------------------------------------

struct TranslateCase {
    // A Windows-spelled input and the native path that TranslatePath must return for it.
    const char* name;
    const char* windows;
    const char* native;
};

class TranslatePathTest : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslatePathTest, SpellsThePathTheNativeWay) {
    EXPECT_EQ(TranslatePath(GetParam().windows), GetParam().native);
}

// A letter drive in either case is dropped and the rest is rooted at '/', even when it was
// drive-relative. A digit before the colon, or a colon later in the name, is no drive. Both
// separators become '/', and native absolute paths pass through. The last case shows that a 0x5C
// byte becomes '/' even right after 0x83, so the translation works on bytes.
INSTANTIATE_TEST_SUITE_P(
    Posix, TranslatePathTest,
    ::testing::Values(TranslateCase{"DriveAndDirectories", "C:\\GAME\\x.arc", "/GAME/x.arc"},
                      TranslateCase{"DriveRelative", "D:x.arc", "/x.arc"},
                      TranslateCase{"LowerCaseDrive", "d:\\x.arc", "/x.arc"},
                      TranslateCase{"DriveAlone", "C:", "/"},
                      TranslateCase{"DriveRoot", "C:\\", "/"},
                      TranslateCase{"DriveWithSlashes", "C:/GAME/x.arc", "/GAME/x.arc"},
                      TranslateCase{"RootRelative", "\\data\\x.arc", "/data/x.arc"},
                      TranslateCase{"Relative", "data\\x.arc", "data/x.arc"},
                      TranslateCase{"MixedSeparators", "C:\\GAME\\data/x.arc", "/GAME/data/x.arc"},
                      TranslateCase{"NativeAbsolute", "/tmp/x.arc", "/tmp/x.arc"},
                      TranslateCase{"DigitIsNoDrive", "1:x", "1:x"},
                      TranslateCase{"LowerCaseDriveAlone", "x:", "/"},
                      TranslateCase{"ColonLater", "ab:c", "ab:c"}, TranslateCase{"Empty", "", ""},
                      TranslateCase{"EveryByte5CIsASeparator", "\x83\x5c.arc", "\x83/.arc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PosixPaths, DrivePrefixMeansTheRoot) {
    TempDir dir;
    // The file is written as Game/start.ini but requested in upper case, so this open also depends
    // on each path part being matched without regard to case.
    dir.WriteText("Game/start.ini", "found");
    Files& platform = DefaultServices().files;
    OwnedHandle file(platform, platform.OpenForReading(AsDriveCPath(dir, "GAME/START.INI")));
    ASSERT_TRUE(file.Valid()) << platform.LastError();
    EXPECT_EQ(ReadAll(platform, file.Get()), "found");
}

TEST(PosixPaths, ProfileFileGoesThroughTheSameTranslation) {
    TempDir dir;
    dir.WriteText("Data/Start.ini", "[Path]\r\nScenario=SCO\r\n");
    // ReadProfileString takes the same drive-C spelling and differently cased parts, and must
    // still reach Data/Start.ini.
    EXPECT_EQ(DefaultServices().system.ReadProfileString("Path", "Scenario", "!",
                                                  AsDriveCPath(dir, "DATA/START.INI")),
              "SCO");
}

TEST(PosixProfile, ReadsNoMoreThanTheLimitOfALargeFile) {
    // A large file that is no startup file must not be read whole for each
    // key: keys past the limit are not found, and a line cut by the limit is
    // left out rather than giving a cut value.
    TempDir dir;
    // This line alone is longer than kProfileFileLimit, so Late starts past the limit whatever
    // comes before it.
    const std::string filler = "; " + std::string(kProfileFileLimit, 'x') + "\r\n";
    // "[Path]\r\n" and "Early=yes\r\n" take 19 bytes. Then come kProfileFileLimit - 100 ';'
    // characters and CR LF, so the Edge line starts at kProfileFileLimit - 79. Its 205 characters
    // run past the limit, which cuts the line.
    const std::string path = dir.WriteText(
        "big.ini", "[Path]\r\nEarly=yes\r\n" + std::string(kProfileFileLimit - 100, ';') +
                       "\r\nEdge=" + std::string(200, 'e') + "\r\n" + filler + "Late=yes\r\n");
    PosixPlatform platform;
    EXPECT_EQ(platform.ReadProfileString("Path", "Early", "!", path), "yes");
    // Read whole, the file would give 200 'e's for Edge. Because its line is cut by the limit, the
    // default "!" comes back instead.
    EXPECT_EQ(platform.ReadProfileString("Path", "Edge", "!", path), "!");
    EXPECT_EQ(platform.ReadProfileString("Path", "Late", "!", path), "!");
}

TEST(PosixPaths, NamesDifferingOnlyInCaseResolveByLongestExactStartThenByteOrder) {
    TempDir dir;
    // Seven names that differ only in case, all in one directory. Each file's content is its own
    // name.
    for (const char* name : {"abc.txt", "ABC.txt", "Abc.txt", "A.sco", "a.SCO", "xY.z", "Xy.z"}) {
        dir.WriteText(name, name);
    }
    struct Case {
        const char* requested;
        const char* found;
    };
    const Case cases[] = {
        {"Abc.txt", "Abc.txt"},  // exists as spelled
        {"aBC.TXT", "abc.txt"},  // "a" spelled alike beats the others' nothing
        {"ABc.TXT", "ABC.txt"},  // "AB" beats "A"
        {"AbC.txt", "Abc.txt"},  // "Ab" beats "A"
        {"a.sco", "a.SCO"},      // the element "a" of scen/
        {"A.SCO", "A.sco"},
        {"XY.Z", "Xy.z"},        // no exact start at all: smallest in byte order
        {"xy.Z", "xY.z"},
    };
    // For aBC.TXT, abc.txt shares the exactly cased start "a" while ABC.txt and Abc.txt share
    // none, so abc.txt is chosen. For a.sco, a.SCO shares "a." and A.sco shares nothing. The whole
    // directory prefix comes back as it was given.
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveCaseInsensitively(dir.Native(c.requested)), dir.Native(c.found))
            << c.requested;
    }
}

TEST(PosixPaths, Cp932PathsOpenUtf8Names) {
    TempDir dir;
    // Names on disk are UTF-8. The first two requests below reach them through CP932 bytes, the
    // third through raw bytes that have no CP932 form, and the fourth through a name that is not
    // UTF-8 at all.
    dir.WriteText("scen/日本.sco", "nihon");
    dir.WriteText("ソフト/x.txt", "soft");    // ソ is 83 5C: its second byte is no separator
    dir.WriteText("caf\xc3\xa9/y.txt", "raw");  // é has no CP932 form: found by its raw bytes
    dir.WriteText("\x83\x41.txt", "bytes");      // not UTF-8, but a name of this disk all the same
    const std::string root = AsDriveCPath(dir, "");
    struct Case {
        std::string path;
        const char* content;
    };
    const Case cases[] = {
        {root + "\\SCEN\\\x93\xfa\x96\x7b.SCO", "nihon"},
        {root + "\\\x83\x5c\x83\x74\x83\x67\\X.TXT", "soft"},
        {root + "\\caf\xc3\xa9\\y.txt", "raw"},
        {root + "\\\x83\x41.txt", "bytes"},
    };
    Files& platform = DefaultServices().files;
    for (const Case& c : cases) {
        OwnedHandle file(platform, platform.OpenForReading(c.path));
        // An ASSERT inside the loop stops at the first case that fails to open, and reports its
        // path and the error code.
        ASSERT_TRUE(file.Valid()) << c.path << ": " << platform.LastError();
        EXPECT_EQ(ReadAll(platform, file.Get()), c.content);
    }
    // A new file is created under its UTF-8 name.
    OwnedHandle created(platform, platform.CreateForWriting(root + "\\\x93\xfa\x96\x7b.out"));
    ASSERT_TRUE(created.Valid());
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "日本.out"));
}

TEST(PosixPaths, ExecutablePathComesInCp932AndGoesBack) {
    // LogicPathOf gives the CP932 spelling of a UTF-8 path. As the next two checks show, it
    // returns the bytes unchanged when a character has no CP932 form or the path is not UTF-8.
    EXPECT_EQ(LogicPathOf("/games/日本/run"), "/games/\x93\xfa\x96\x7b/run");
    EXPECT_EQ(LogicPathOf("/games/caf\xc3\xa9/run"), "/games/caf\xc3\xa9/run");  // no CP932 form
    EXPECT_EQ(LogicPathOf("/bad\xff/run"), "/bad\xff/run");                     // not UTF-8
    TempDir dir;
    dir.WriteText("日本/START.INI", "[Path]\r\nScenario=SCO\r\n");
    // The directory's CP932 spelling, plus a lower-case start.ini, must lead back to 日本/START.INI.
    // This shows that the conversion and the file lookup agree with each other.
    const std::string logicDirectory = LogicPathOf(dir.Native("日本/"));
    EXPECT_EQ(DefaultServices().system.ReadProfileString("Path", "Scenario", "!", logicDirectory + "start.ini"),
              "SCO");
}

TEST(PosixPaths, UnresolvablePartIsKeptAsSpelled) {
    TempDir dir;
    dir.WriteText("Data/x.bin", "x");
    // DATA is matched to Data. Missing has no match, so it and everything after it keep the
    // request's spelling, since there is no directory left to search.
    EXPECT_EQ(ResolveCaseInsensitively(dir.Native("DATA/Missing/Y.BIN")),
              dir.Native("Data/Missing/Y.BIN"));
    // '.' is kept as a part of its own, and matching goes on past it to x.bin. On the next line, a
    // trailing separator survives resolution.
    EXPECT_EQ(ResolveCaseInsensitively(dir.Native("DATA/./X.BIN")), dir.Native("Data/./x.bin"));
    EXPECT_EQ(ResolveCaseInsensitively(dir.Native("DATA/")), dir.Native("Data/"));
}

TEST(PosixPaths, RelativePathsResolveAgainstTheCurrentDirectory) {
    TempDir dir;
    dir.WriteText("Sub/File.txt", "relative");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current directory is process-wide, so it is restored right after the open, before any
    // assertion can end the test early.
    std::filesystem::current_path(dir.Path());
    Files& platform = DefaultServices().files;
    // A relative Windows path with backslashes and other case. With no drive it stays relative and
    // resolves against the directory set just above.
    const Handle file = platform.OpenForReading("SUB\\FILE.TXT");
    std::filesystem::current_path(previous);
    ASSERT_TRUE(IsValid(file)) << platform.LastError();
    EXPECT_EQ(ReadAll(platform, file), "relative");
    EXPECT_TRUE(platform.Close(file));
}

TEST(PosixPaths, NativeAbsolutePaths) {
    const PosixPlatform platform;
    // Only a leading '/' counts. Empty, relative, backslash-rooted and drive-letter paths are all
    // rejected.
    EXPECT_TRUE(platform.IsNativeAbsolutePath("/"));
    EXPECT_TRUE(platform.IsNativeAbsolutePath("/usr/share/game/x.arc"));
    EXPECT_FALSE(platform.IsNativeAbsolutePath(""));
    EXPECT_FALSE(platform.IsNativeAbsolutePath("x.arc"));
    EXPECT_FALSE(platform.IsNativeAbsolutePath("\\x.arc"));
    EXPECT_FALSE(platform.IsNativeAbsolutePath("C:\\x.arc"));
}

TEST(PosixProcess, ExecutablePathIsThisTestProgram) {
    PosixPlatform platform;
    const std::string path = platform.ExecutablePath();
    // Compared with the /proc/self/exe link, so the result is the resolved path of the running
    // binary.
    EXPECT_EQ(path, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(platform.ExecutableDirectorySeparator(), '/');
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "posix_platform_test");
}

TEST(PosixProcess, SystemQualifiesAndMediaAreNeverLocked) {
    PosixPlatform platform;
    EXPECT_TRUE(platform.SystemQualifies());
    // Drives 0, 1, 4 and 26 are tried with both lock and unlock, and every call returns false on
    // this backend.
    for (std::uint8_t drive : {0, 1, 4, 26}) {
        EXPECT_FALSE(platform.LockRemovableMedium(drive, true));
        EXPECT_FALSE(platform.LockRemovableMedium(drive, false));
    }
}

// --- Error codes ------------------------------------------------------------------

struct ErrnoCase {
    // The errno, the kind of call that failed and whether the parent directory exists, together
    // with the code WindowsErrorFromErrno must give for them.
    const char* name;
    int errnoValue;
    FailedCall call;
    ParentDirectory parent;
    std::int32_t expected;
};

class ErrnoTranslationTest : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(ErrnoTranslationTest, GivesTheWindowsCode) {
    const ErrnoCase& c = GetParam();
    EXPECT_EQ(WindowsErrorFromErrno(c.errnoValue, c.call, c.parent), c.expected);
}

constexpr auto kExists = ParentDirectory::kExists;

// The same errno can give different codes depending on the call or the parent. ENOENT gives 2 with
// the parent present and 3 without it. EIO gives 30 on read, 29 on write and 31 on open. EINVAL
// gives 131 on seek and 87 otherwise. ELOOP and EAGAIN both fall to 31.
INSTANTIATE_TEST_SUITE_P(
    Posix, ErrnoTranslationTest,
    ::testing::Values(ErrnoCase{"ENOENT_Open", ENOENT, FailedCall::kOpen, kExists, 2},
                      ErrnoCase{"ENOENT_Open_ParentMissing", ENOENT, FailedCall::kOpen,
                                ParentDirectory::kMissing, 3},
                      ErrnoCase{"ENOTDIR_Open", ENOTDIR, FailedCall::kOpen, kExists, 3},
                      ErrnoCase{"EACCES_Open", EACCES, FailedCall::kOpen, kExists, 5},
                      ErrnoCase{"EPERM_Open", EPERM, FailedCall::kOpen, kExists, 5},
                      ErrnoCase{"EISDIR_Open", EISDIR, FailedCall::kOpen, kExists, 5},
                      ErrnoCase{"EROFS_Open", EROFS, FailedCall::kOpen, kExists, 5},
                      ErrnoCase{"EMFILE_Open", EMFILE, FailedCall::kOpen, kExists, 4},
                      ErrnoCase{"ENFILE_Open", ENFILE, FailedCall::kOpen, kExists, 4},
                      ErrnoCase{"EBADF_Read", EBADF, FailedCall::kRead, kExists, 6},
                      ErrnoCase{"ENOMEM_Other", ENOMEM, FailedCall::kOther, kExists, 8},
                      ErrnoCase{"EIO_Read", EIO, FailedCall::kRead, kExists, 30},
                      ErrnoCase{"EIO_Write", EIO, FailedCall::kWrite, kExists, 29},
                      ErrnoCase{"EIO_Open", EIO, FailedCall::kOpen, kExists, 31},
                      ErrnoCase{"EINVAL_Other", EINVAL, FailedCall::kOther, kExists, 87},
                      ErrnoCase{"EINVAL_Seek", EINVAL, FailedCall::kSeek, kExists, 131},
                      ErrnoCase{"ENOSPC_Write", ENOSPC, FailedCall::kWrite, kExists, 112},
                      ErrnoCase{"EDQUOT_Write", EDQUOT, FailedCall::kWrite, kExists, 112},
                      ErrnoCase{"EFBIG_Write", EFBIG, FailedCall::kWrite, kExists, 112},
                      ErrnoCase{"ENAMETOOLONG_Open", ENAMETOOLONG, FailedCall::kOpen, kExists, 206},
                      ErrnoCase{"EFAULT_Read", EFAULT, FailedCall::kRead, kExists, 998},
                      ErrnoCase{"ELOOP_Open", ELOOP, FailedCall::kOpen, kExists, 31},
                      ErrnoCase{"EAGAIN_Read", EAGAIN, FailedCall::kRead, kExists, 31}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PosixErrors, NameTooLong) {
    PosixPlatform platform;
    // A single component of 5000 characters makes the open fail with the too-long code rather than
    // not-found.
    EXPECT_FALSE(IsValid(platform.OpenForReading("/" + std::string(5000, 'n'))));
    EXPECT_EQ(platform.LastError(), error::kFilenameTooLong);
}

TEST(PosixErrors, PermissionDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir dir;
    const std::string path = dir.WriteText("secret.txt", "x");
    // Mode 0 removes every permission, so both opening for reading and creating for writing must
    // report access denied.
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    PosixPlatform platform;
    EXPECT_FALSE(IsValid(platform.OpenForReading(path)));
    EXPECT_EQ(platform.LastError(), error::kAccessDenied);
    EXPECT_FALSE(IsValid(platform.CreateForWriting(path)));
    EXPECT_EQ(platform.LastError(), error::kAccessDenied);
}

TEST(PosixErrors, FifoIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    const std::string path = dir.Native("pipe");
    // A FIFO with no writer: a plain blocking open for reading would wait for one. The test
    // returning at all therefore shows that this open does not block.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    PosixPlatform platform;
    EXPECT_FALSE(IsValid(platform.OpenForReading(path)));
    EXPECT_EQ(platform.LastError(), error::kAccessDenied);
    // The profile reader refuses the FIFO as well, and returns the default instead of waiting.
    EXPECT_EQ(platform.ReadProfileString("Path", "Scenario", "!", path), "!");
}

TEST(PosixErrors, LastErrorBelongsToTheThread) {
    PosixPlatform platform;
    // 12345 is a handle no open returned, so Close fails and sets this thread's last error.
    EXPECT_FALSE(platform.Close(Handle{12345}));
    ASSERT_EQ(platform.LastError(), error::kInvalidHandle);

    std::int32_t otherThreadError = 0;
    // The failed open sets not-found in the other thread only. After the join, the main thread
    // must still read invalid-handle.
    std::thread other([&] {
        TempDir dir;
        platform.OpenForReading(dir.Native("absent"));
        otherThreadError = platform.LastError();
    });
    other.join();
    EXPECT_EQ(otherThreadError, error::kFileNotFound);
    EXPECT_EQ(platform.LastError(), error::kInvalidHandle);
}

TEST(PosixErrors, HandlesBelongToTheirPlatformObject) {
    TempDir dir;
    const std::string path = dir.WriteText("x.txt", "x");
    PosixPlatform first;
    PosixPlatform second;
    OwnedHandle file(first, first.OpenForReading(path));
    ASSERT_TRUE(file.Valid());
    // Handles are looked up in the object that made them. second does not know this one, so it
    // reports 0xFFFFFFFF and invalid-handle, while first reports the 1-byte size.
    EXPECT_EQ(second.FileSize(file.Get()), 0xFFFFFFFFu);
    EXPECT_EQ(second.LastError(), error::kInvalidHandle);
    EXPECT_EQ(first.FileSize(file.Get()), 1u);
}

// --- Mappings on a file that changes under them -------------------------------------

TEST(PosixMapping, MappingKeepsTheSizeItWasMadeWith) {
    TempDir dir;
    const std::string path = dir.Write("grow.bin", test::Pattern(kViewOffsetGranularity));
    PosixPlatform platform;
    OwnedHandle file(platform, platform.OpenForReading(path));
    OwnedHandle mapping(platform, platform.CreateReadOnlyMapping(file.Get()));
    ASSERT_TRUE(mapping.Valid());
    // The file grows from one granularity step to three after the mapping is made.
    std::filesystem::resize_file(path, 3 * kViewOffsetGranularity);

    // The mapping keeps its original size, so a view at its end, or one byte longer than it, is
    // denied even though the file now holds those bytes. Length 0 then maps the original size.
    EXPECT_EQ(platform.MapReadOnlyView(mapping.Get(), kViewOffsetGranularity, 0), nullptr);
    EXPECT_EQ(platform.LastError(), error::kAccessDenied);
    EXPECT_EQ(platform.MapReadOnlyView(mapping.Get(), 0, kViewOffsetGranularity + 1), nullptr);
    EXPECT_EQ(platform.LastError(), error::kAccessDenied);
    OwnedView view(platform, platform.MapReadOnlyView(mapping.Get(), 0, 0));
    EXPECT_NE(view.Get(), nullptr);
}

TEST(PosixMapping, ViewOfAShrunkFileIsRefusedInsteadOfFaulting) {
    TempDir dir;
    const std::string path = dir.Write("shrink.bin", test::Pattern(2 * kViewOffsetGranularity));
    PosixPlatform platform;
    OwnedHandle file(platform, platform.OpenForReading(path));
    OwnedHandle mapping(platform, platform.CreateReadOnlyMapping(file.Get()));
    ASSERT_TRUE(mapping.Valid());
    // The file shrinks to kViewOffsetGranularity + 10 bytes after the mapping was made with twice
    // that step.
    std::filesystem::resize_file(path, kViewOffsetGranularity + 10);

    // Views that reach past the file's current end are refused with access denied. Mapping them
    // would leave pages past the end of the file, which fault when touched.
    EXPECT_EQ(platform.MapReadOnlyView(mapping.Get(), kViewOffsetGranularity, 0), nullptr);
    EXPECT_EQ(platform.LastError(), error::kAccessDenied);
    // Length 0 asks for the whole size the mapping recorded, which now lies past the file's end,
    // so it is refused too.
    EXPECT_EQ(platform.MapReadOnlyView(mapping.Get(), 0, 0), nullptr);
    EXPECT_EQ(platform.LastError(), error::kAccessDenied);
    // Exactly the 10 bytes still in the file at this offset can be viewed. Byte 9 must match the
    // same pattern at kViewOffsetGranularity + 9.
    OwnedView view(platform, platform.MapReadOnlyView(mapping.Get(), kViewOffsetGranularity, 10));
    ASSERT_NE(view.Get(), nullptr);
    EXPECT_EQ(view.Get()[9], test::Pattern(2 * kViewOffsetGranularity)[kViewOffsetGranularity + 9]);
}

// Counts the entries of /proc/self/fd. The iterator's own descriptor is open during both counts,
// so it cancels out in the comparison.
std::size_t OpenDescriptorCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST(PosixMapping, WhatIsLeftOpenIsReleasedWithThePlatform) {
    TempDir dir;
    const std::string path = dir.Write("left.bin", test::Pattern(100));
    // Counted before the platform exists, so the file and mapping it opens are not part of this
    // number.
    const std::size_t descriptorsBefore = OpenDescriptorCount();
    const std::byte* leftOver = nullptr;
    {
        PosixPlatform platform;
        const Handle file = platform.OpenForReading(path);
        const Handle mapping = platform.CreateReadOnlyMapping(file);
        // Neither the handles nor the view are wrapped in owners, so only destroying the platform
        // at the end of the block can release them.
        leftOver = platform.MapReadOnlyView(mapping, 0, 0);
        ASSERT_NE(leftOver, nullptr);
    }
    // Back to the earlier count means the platform's destruction closed every descriptor it had
    // opened.
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
    // The address no longer belongs to a mapping: mincore() says so.
    unsigned char resident = 0;
    const long page = ::sysconf(_SC_PAGESIZE);
    void* pageStart = const_cast<std::byte*>(leftOver);
    // mincore fails with ENOMEM when the range contains unmapped pages. Getting -1 for one page at
    // the view's old address therefore shows the view was unmapped along with the platform.
    EXPECT_EQ(::mincore(pageStart, static_cast<std::size_t>(page), &resident), -1);
    EXPECT_EQ(errno, ENOMEM);
}

}  // namespace
}  // namespace doz::platform::posix
