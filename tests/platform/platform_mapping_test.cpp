// File mappings and views through the files service, with the rules of
// CreateFileMappingA and MapViewOfFile.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "platform/owned.h"
#include "platform/services.h"
#include "support/temp_dir.h"
#include "support/test_thread.h"

namespace doz::platform {
namespace {

using test::TempDir;
using test::TestThread;

// The view offset step the cases are built on: multiples of it are expected to be accepted, while
// offsets of 4096 and 1 are expected to fail with the alignment error.
constexpr std::uint32_t k64K = 65536;

// A file of `size` pattern bytes, open for reading and mapped.
class MappedFile {
public:
    // Members are built in declaration order, so dir_ exists before the pattern is written into
    // it, and file_ is open before mapping_ is made from it. Destruction runs in reverse:
    // mapping_, then file_, then platform_ and bytes_, and dir_ last, so the handles go before the
    // directory that holds the file. A failed open or mapping is not checked here, so callers
    // assert mapping().Valid() themselves.
    explicit MappedFile(std::uint32_t size)
        : bytes_(test::Pattern(size, 5)),
          platform_(DefaultServices().files),
          file_(platform_, platform_.OpenForReading(dir_.Write("mapped.bin", bytes_))),
          mapping_(platform_, platform_.CreateReadOnlyMapping(file_.Get())) {}

    Files& platform() { return platform_; }
    const std::vector<std::byte>& bytes() const { return bytes_; }
    // Handles are returned by non-const reference so a test can Reset() one early and then check
    // that a view or mapping outlives it.
    OwnedHandle& file() { return file_; }
    OwnedHandle& mapping() { return mapping_; }

private:
    TempDir dir_;
    std::vector<std::byte> bytes_;
    Files& platform_;
    OwnedHandle file_;
    OwnedHandle mapping_;
};

// One row of the parameterised view test. A file of fileSize pattern bytes is viewed at offset for
// length bytes, where length 0 asks for everything up to the end. The row expects either an error
// code or the number of bytes to compare with the pattern.
struct ViewCase {
    const char* name;
    std::uint32_t fileSize;
    std::uint32_t offset;
    std::uint32_t length;
    std::int32_t expectedError;  // 0: the view is made
    // This can differ from length, because a length of 0 stands for the rest of the file:
    // WholeFileWithLengthZero expects all kSize bytes.
    std::uint32_t expectedLength;
};

class MapViewTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(MapViewTest, FollowsTheWindowsRules) {
    const ViewCase& c = GetParam();
    MappedFile mapped(c.fileSize);
    Files& platform = mapped.platform();
    ASSERT_TRUE(mapped.mapping().Valid()) << platform.LastError();

    // The view starts at the file's byte c.offset, so on success it is compared with the pattern
    // from that same index.
    OwnedView view(platform, platform.MapReadOnlyView(mapped.mapping().Get(), c.offset, c.length));
    if (c.expectedError != 0) {
        EXPECT_EQ(view.Get(), nullptr);
#if defined(_WIN32)
        // For a view that starts at or past the end, the code is the system's
        // own (Wine answers 87); only the failure itself is checked there.
        if (c.offset >= c.fileSize) return;
#endif
        // Off Windows this is reached for every failing row. On Windows it is reached only for
        // rows whose offset lies inside the file, such as the misaligned offsets and the length
        // that is one byte too long.
        EXPECT_EQ(platform.LastError(), c.expectedError);
        return;
    }
    ASSERT_NE(view.Get(), nullptr) << platform.LastError();
    // Only expectedLength bytes are compared. For example, LengthZeroReachesTheEnd maps at 3 *
    // 65536 = 196608 with length 0, so it checks the last 100 bytes of the 196708-byte file.
    EXPECT_EQ(std::memcmp(view.Get(), mapped.bytes().data() + c.offset, c.expectedLength), 0);
}

// Three full steps plus 100 bytes, so the last aligned offset (196608) leaves a 100-byte tail and
// the end of the file does not fall on a step boundary.
constexpr std::uint32_t kSize = 3 * k64K + 100;

// ExactlyToTheEnd asks for 65636 bytes at 131072, which ends exactly at 196708, and succeeds. One
// byte more is denied, as is any offset at or past the end, even with length 0:
// OffsetAtTheEndWithLengthZero uses a 65536-byte file viewed at 65536.
INSTANTIATE_TEST_SUITE_P(
    Platform, MapViewTest,
    ::testing::Values(
        ViewCase{"OffsetZero", kSize, 0, 100, 0, 100},
        ViewCase{"Offset64K", kSize, k64K, 4096, 0, 4096},
        ViewCase{"Offset4KIsMisaligned", kSize, 4096, 100, error::kMappedAlignment, 0},
        ViewCase{"OffsetOneIsMisaligned", kSize, 1, 100, error::kMappedAlignment, 0},
        ViewCase{"WholeFileWithLengthZero", kSize, 0, 0, 0, kSize},
        ViewCase{"LengthZeroReachesTheEnd", kSize, 3 * k64K, 0, 0, 100},
        ViewCase{"ExactlyToTheEnd", kSize, 2 * k64K, k64K + 100, 0, k64K + 100},
        ViewCase{"OneBytePastTheEnd", kSize, 2 * k64K, k64K + 101, error::kAccessDenied, 0},
        ViewCase{"LongerThanTheFile", kSize, 0, kSize + 1, error::kAccessDenied, 0},
        ViewCase{"OffsetPastTheEnd", kSize, 4 * k64K, 0, error::kAccessDenied, 0},
        ViewCase{"OffsetPastTheEndWithLength", kSize, 4 * k64K, 10, error::kAccessDenied, 0},
        ViewCase{"OffsetAtTheEndWithLengthZero", k64K, k64K, 0, error::kAccessDenied, 0},
        ViewCase{"SmallFileWhole", 10, 0, 0, 0, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformMapping, EmptyFileCannotBeMapped) {
    TempDir dir;
    const std::string path = dir.WriteText("empty.bin", "");
    Files& platform = DefaultServices().files;
    OwnedHandle file(platform, platform.OpenForReading(path));
    ASSERT_TRUE(file.Valid());
    OwnedHandle mapping(platform, platform.CreateReadOnlyMapping(file.Get()));
    // The open succeeded, yet the mapping is refused with the invalid-file code, so a zero-size
    // file is rejected when the mapping is created, before any view.
    EXPECT_FALSE(mapping.Valid());
    EXPECT_EQ(platform.LastError(), error::kFileInvalid);
}

TEST(PlatformMapping, ViewOutlivesItsMappingAndFile) {
    MappedFile mapped(2 * k64K + 7);
    Files& platform = mapped.platform();
    ASSERT_TRUE(mapped.mapping().Valid());
    OwnedView view(platform, platform.MapReadOnlyView(mapped.mapping().Get(), k64K, 0));
    ASSERT_NE(view.Get(), nullptr);

    // Both handles are closed before the view is read, so the view must keep the bytes reachable
    // on its own.
    EXPECT_TRUE(mapped.mapping().Reset());
    EXPECT_TRUE(mapped.file().Reset());

    // Offset 65536 with length 0 covers the rest of the 131079-byte file, which is 65543 = k64K +
    // 7 bytes.
    EXPECT_EQ(std::memcmp(view.Get(), mapped.bytes().data() + k64K, k64K + 7), 0);
    // Release() takes the pointer out of the OwnedView so the return value of the unmap call can
    // be asserted here.
    EXPECT_TRUE(platform.UnmapView(view.Release()));
}

TEST(PlatformMapping, MappingOutlivesItsFile) {
    MappedFile mapped(k64K + 1);
    Files& platform = mapped.platform();
    ASSERT_TRUE(mapped.mapping().Valid());
    // The file is closed before any view exists, so the mapping alone must still be enough to make
    // one.
    ASSERT_TRUE(mapped.file().Reset());

    // Offset 65536 with length 1 maps exactly the last byte of the 65537-byte file.
    OwnedView view(platform, platform.MapReadOnlyView(mapped.mapping().Get(), k64K, 1));
    ASSERT_NE(view.Get(), nullptr) << platform.LastError();
    EXPECT_EQ(view.Get()[0], mapped.bytes()[k64K]);
}

TEST(PlatformMapping, SeveralViewsOfOneMapping) {
    MappedFile mapped(2 * k64K);
    Files& platform = mapped.platform();
    OwnedView first(platform, platform.MapReadOnlyView(mapped.mapping().Get(), 0, 0));
    OwnedView second(platform, platform.MapReadOnlyView(mapped.mapping().Get(), 0, 0));
    ASSERT_NE(first.Get(), nullptr);
    ASSERT_NE(second.Get(), nullptr);
    // Two views of the same range get distinct addresses. Unmapping the first must leave the
    // second readable across all 131072 bytes.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_TRUE(platform.UnmapView(first.Release()));
    EXPECT_EQ(std::memcmp(second.Get(), mapped.bytes().data(), 2 * k64K), 0);
}

TEST(PlatformMapping, UnmapOfAnUnknownAddressFails) {
    Files& platform = DefaultServices().files;
    const int notAView = 0;
    // The address of a local int is a valid pointer that no map call returned, so it cannot be
    // taken for a view.
    EXPECT_FALSE(platform.UnmapView(&notAView));
    EXPECT_EQ(platform.LastError(), error::kInvalidAddress);
}

TEST(PlatformMapping, UnmapTwiceFails) {
    MappedFile mapped(100);
    Files& platform = mapped.platform();
    // A raw pointer rather than an OwnedView, since it is unmapped by hand and then unmapped a
    // second time.
    const std::byte* view = platform.MapReadOnlyView(mapped.mapping().Get(), 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(platform.UnmapView(view));
    EXPECT_FALSE(platform.UnmapView(view));
    EXPECT_EQ(platform.LastError(), error::kInvalidAddress);
}

TEST(PlatformMapping, UnmapInsideAViewFails) {
    MappedFile mapped(100);
    Files& platform = mapped.platform();
    OwnedView view(platform, platform.MapReadOnlyView(mapped.mapping().Get(), 0, 0));
    ASSERT_NE(view.Get(), nullptr);
    // An address one byte into a live view is not the start of a view, so it is refused with the
    // same code as an unknown address.
    EXPECT_FALSE(platform.UnmapView(view.Get() + 1));
    EXPECT_EQ(platform.LastError(), error::kInvalidAddress);
}

TEST(PlatformMapping, FileOpenedForWritingCannotBeMappedReadOnly) {
    TempDir dir;
    Files& platform = DefaultServices().files;
    OwnedHandle file(platform, platform.CreateForWriting(dir.Native("w.bin")));
    ASSERT_TRUE(file.Valid());
    std::uint32_t written = 0;
    ASSERT_TRUE(platform.Write(file.Get(), "abc", 3, written));
    // The file holds 3 bytes, unlike the empty file above, so the refusal comes from its
    // write-only access and not from its size.
    OwnedHandle mapping(platform, platform.CreateReadOnlyMapping(file.Get()));
    EXPECT_FALSE(mapping.Valid());
    EXPECT_EQ(platform.LastError(), error::kAccessDenied);
}

TEST(PlatformMapping, HandlesOfTheOtherKindAreInvalid) {
    MappedFile mapped(100);
    Files& platform = mapped.platform();
    // A file handle passed where a mapping is expected, and a mapping handle passed where a file
    // is expected, each fail with the invalid-handle code.
    EXPECT_EQ(platform.MapReadOnlyView(mapped.file().Get(), 0, 0), nullptr);
    EXPECT_EQ(platform.LastError(), error::kInvalidHandle);
    EXPECT_FALSE(IsValid(platform.CreateReadOnlyMapping(mapped.mapping().Get())));
    EXPECT_EQ(platform.LastError(), error::kInvalidHandle);
}

TEST(PlatformMapping, SeveralThreadsMapAndReadAtOnce) {
    TempDir dir;
    const std::vector<std::byte> bytes = test::Pattern(2 * k64K + 3, 9);
    const std::string path = dir.Write("shared.bin", bytes);
    Files& platform = DefaultServices().files;

    constexpr int kThreads = 4;
    constexpr int kRounds = 100;
    // One counter per thread, each written only by its own thread, so the threads share no writes.
    // The whole vector is compared after every thread is joined.
    std::vector<int> failures(kThreads, 0);
    std::vector<std::unique_ptr<TestThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The lambda captures platform, path, bytes and failures by reference, and t by value. The
        // references stay valid because all threads are joined before these locals go out of
        // scope.
        threads.push_back(std::make_unique<TestThread>([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                OwnedHandle file(platform, platform.OpenForReading(path));
                OwnedHandle mapping(platform, platform.CreateReadOnlyMapping(file.Get()));
                // The offset cycles through 0, 65536 and 131072. For example, t = 2 and round = 2
                // give 4 % 3 = 1, so offset 65536, and the length-0 view then covers 131075 -
                // 65536 = 65539 bytes.
                const std::uint32_t offset = ((t + round) % 3) * k64K;
                OwnedView view(platform, platform.MapReadOnlyView(mapping.Get(), offset, 0));
                // The file and mapping are closed before the view is read, so in every round the
                // view has to stand on its own while other threads map the same file.
                file.Reset();
                mapping.Reset();
                if (view.Get() == nullptr ||
                    std::memcmp(view.Get(), bytes.data() + offset, bytes.size() - offset) != 0) {
                    ++failures[t];
                }
            }
        }));
    }
    for (auto& thread : threads) thread->join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace doz::platform
