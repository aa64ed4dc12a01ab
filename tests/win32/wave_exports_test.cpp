// The Wave family of the DLL through Wine's real wave device (label wave):
// the ALSA configuration of the test run sends every byte Wine plays into
// the file that DOZ_WAVE_OUT names, so a test sees exactly what the library
// queued. Only the public header reaches the library, as in a host. Wine
// writes silence while a device is open with nothing queued (README.md
// beside this file), so silence may stand before and after a sound.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "audio_game.h"
#include "doz2orar.h"
#include "message_window.h"
#include "support/test_thread.h"
#include "wave_capture.h"

namespace doz::test {
namespace {

// What the device received, seen through the sound's bytes: SoundData
// never holds a byte of silence, so taking the silence out leaves exactly
// the bytes played, in the order played.
struct Received {
    std::vector<std::byte> sound;  // everything but silence
    std::size_t leading = 0;       // silence before the first byte of it
    std::size_t trailing = 0;      // silence after the last
    std::size_t gaps = 0;          // runs of silence in between
};

Received Locate(const std::vector<std::byte>& out, std::byte silence) {
    Received r;
    std::size_t first = out.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == silence) continue;
        if (first == out.size()) first = i;
        else if (i != last + 1) ++r.gaps;
        last = i;
        r.sound.push_back(out[i]);
    }
    r.leading = r.sound.empty() ? out.size() : first;
    r.trailing = r.sound.empty() ? 0 : out.size() - last - 1;
    return r;
}

// True when `played` is the start of `data`.
bool IsStartOf(const std::vector<std::byte>& played, const std::vector<std::byte>& data) {
    return played.size() <= data.size() && std::equal(played.begin(), played.end(), data.begin());
}

// Wine's device, closed right after its last notice, has written at most
// this much silence behind a sound (README.md beside this file).
constexpr std::size_t kMostTrailingSilence = 1764;

class WaveExports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HasDisplay()) << kNeedsDisplay;
        capture_ = WaveCapturePath();
        ASSERT_FALSE(capture_.empty()) << kNeedsWaveCapture;
        ASSERT_NE(game_.Source(), nullptr) << ErrorText();
    }

    std::vector<std::byte> Captured() const { return ReadWaveCapture(capture_); }

    // Puts bytes of our own in the capture file: a sound that opens no
    // device leaves them there.
    void MarkCapture() const {
        HANDLE file = CreateFileA(capture_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, kMark, sizeof kMark - 1, &written, nullptr));
        CloseHandle(file);
    }
    bool CaptureStillMarked() const {
        const auto bytes = Captured();
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == kMark;
    }

    // A sound of `length` bytes written as element `name`; its data.
    std::vector<std::byte> AddSound(const std::string& name, std::size_t length,
                                    const PcmFormat& format = {}, unsigned salt = 0) const {
        auto data = SoundData(length, salt);
        game_.WriteSound(name, WaveFileOf(format, data));
        return data;
    }

    // Checks that the device received exactly `data`, with nothing but
    // silence around it, and says where it stood. Wine drops a last frame
    // that is not whole.
    void ExpectPlayedWhole(const std::vector<std::byte>& data, const PcmFormat& format,
                           const std::string& what) const {
        const auto out = Captured();
        const Received r = Locate(out, format.Silence());
        const std::vector<std::byte> whole(
            data.begin(), data.end() - std::ptrdiff_t(data.size() % format.FrameBytes()));
        EXPECT_TRUE(r.sound == whole)
            << what << ": " << r.sound.size() << " bytes of sound received of " << data.size()
            << (IsStartOf(r.sound, data) ? " (its start)" : " (not the sound's bytes)");
        EXPECT_LE(r.trailing, kMostTrailingSilence) << what;
        std::printf("figures: %s: %zu bytes, silence %zu before, %zu after, %zu gaps\n",
                    what.c_str(), data.size(), r.leading, r.trailing, r.gaps);
    }

    static constexpr char kMark[] = "not touched";
    std::string capture_;
    AudioGame game_;
};

// Serves the thread's messages (the players' notices among them) for a while.
void ServeMessages(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

struct BlockCase {
    std::uint32_t blockSize;
    std::uint32_t blockLimit;
    std::size_t length;
    PcmFormat format;
    const char* what;
};

constexpr PcmFormat kMono8{1, 22050, 8, 16};
constexpr PcmFormat kStereo16{2, 44100, 16, 18};

TEST_F(WaveExports, EverySoundReachesTheDeviceExactlyWhateverItsBlocks) {
    const BlockCase cases[] = {
        {1024, 3, 1, kMono8, "one frame"},
        {1024, 3, 1023, kMono8, "one byte short of a block"},
        {1024, 3, 1024, kMono8, "exactly one block"},
        {1024, 3, 1025, kMono8, "one block and a byte"},
        {1024, 3, 3072, kMono8, "exactly the queued blocks"},
        {1024, 3, 3073, kMono8, "the queued blocks and a byte"},
        {1024, 3, 4999, kMono8, "odd length, blocks refilled"},
        {4096, 2, 10000, kMono8, "10000 bytes in two blocks of 4096"},
        {1, 2, 7, kMono8, "blocks of one byte"},
        {4096, 2, 4, kStereo16, "one 16-bit stereo frame"},
        {4096, 2, 30000, kStereo16, "16-bit stereo, 18-byte format record"},
        {4096, 2, 30001, kStereo16, "16-bit stereo, not whole frames"},
    };
    int index = 0;
    for (const BlockCase& c : cases) {
        const std::string name = "S" + std::to_string(index++);
        const auto data = AddSound(name, c.length, c.format);
        HAWAVE player = WaveOpen(game_.Source(), c.blockSize, c.blockLimit);
        ASSERT_NE(player, nullptr) << ErrorText();
        ASSERT_EQ(WavePlay(player, name.c_str()), 1) << c.what << ": " << ErrorText();
        EXPECT_EQ(WaveIsPlaying(player), 1) << c.what;
        EXPECT_EQ(WaveWait(player), 1) << c.what;
        EXPECT_EQ(WaveIsPlaying(player), 0) << c.what;
        EXPECT_EQ(WaveIsEnabled(player), 1) << c.what;
        ExpectPlayedWhole(data, c.format, c.what);
        EXPECT_EQ(WaveClose(player), 1);
    }
}

TEST_F(WaveExports, ASoundWithoutDataEndsAtOnceWithoutOpeningTheDevice) {
    AddSound("EMPTY", 0);
    HAWAVE player = WaveOpen(game_.Source(), 1024, 3);
    ASSERT_NE(player, nullptr) << ErrorText();
    MarkCapture();
    EXPECT_EQ(WavePlay(player, "EMPTY"), 1) << ErrorText();
    EXPECT_EQ(WaveIsPlaying(player), 0);
    EXPECT_EQ(WaveWait(player), 1);
    EXPECT_TRUE(CaptureStillMarked());
    // No block allowed: the same.
    HAWAVE noBlocks = WaveOpen(game_.Source(), 1024, 0);
    ASSERT_NE(noBlocks, nullptr) << ErrorText();
    AddSound("SHORT", 500);
    EXPECT_EQ(WavePlay(noBlocks, "SHORT"), 1) << ErrorText();
    EXPECT_EQ(WaveIsPlaying(noBlocks), 0);
    EXPECT_TRUE(CaptureStillMarked());
    EXPECT_EQ(WaveClose(noBlocks), 1);
    EXPECT_EQ(WaveClose(player), 1);
}

TEST_F(WaveExports, StopEndsASoundEarlyAndTheNextOnePlaysWhole) {
    const auto longSound = AddSound("LONG", 5 * 22050);  // 5 s
    const auto shortSound = AddSound("SHORT", 6000, kMono8, 3);
    HAWAVE player = WaveOpen(game_.Source(), 4096, 4);
    ASSERT_NE(player, nullptr) << ErrorText();
    ASSERT_EQ(WavePlay(player, "LONG"), 1) << ErrorText();
    ServeMessages(150);
    ASSERT_EQ(WaveIsPlaying(player), 1);
    EXPECT_EQ(WaveStop(player), 1) << ErrorText();
    EXPECT_EQ(WaveIsPlaying(player), 0);
    const Received r = Locate(Captured(), kMono8.Silence());
    EXPECT_LT(r.sound.size(), longSound.size());
    EXPECT_TRUE(IsStartOf(r.sound, longSound));
    std::printf("figures: stopped after 150 ms: %zu of %zu bytes played\n", r.sound.size(),
                longSound.size());
    // Stopping again, with nothing playing, is harmless.
    EXPECT_EQ(WaveStop(player), 1);

    ASSERT_EQ(WavePlay(player, "SHORT"), 1) << ErrorText();
    EXPECT_EQ(WaveWait(player), 1);
    EXPECT_EQ(WaveIsPlaying(player), 0);
    ExpectPlayedWhole(shortSound, kMono8, "after a stop");
    EXPECT_EQ(WaveClose(player), 1);
}

TEST_F(WaveExports, PlayDuringASoundStopsItAndPlaysTheNewOneWhole) {
    AddSound("LONG", 5 * 22050);
    const auto shortSound = AddSound("SHORT", 7000, kMono8, 5);
    HAWAVE player = WaveOpen(game_.Source(), 4096, 4);
    ASSERT_NE(player, nullptr) << ErrorText();
    ASSERT_EQ(WavePlay(player, "LONG"), 1) << ErrorText();
    ServeMessages(100);
    ASSERT_EQ(WavePlay(player, "SHORT"), 1) << ErrorText();
    EXPECT_EQ(WaveWait(player), 1);
    // The new sound opened the device anew, which emptied the file.
    ExpectPlayedWhole(shortSound, kMono8, "played over another");
    EXPECT_EQ(WaveClose(player), 1);
}

TEST_F(WaveExports, SwitchingOffStopsTheSoundAndLaterPlaysPlayNothing) {
    const auto longSound = AddSound("LONG", 5 * 22050);
    const auto shortSound = AddSound("SHORT", 5000, kMono8, 7);
    HAWAVE player = WaveOpen(game_.Source(), 4096, 4);
    ASSERT_NE(player, nullptr) << ErrorText();
    ASSERT_EQ(WavePlay(player, "LONG"), 1) << ErrorText();
    ServeMessages(150);
    ASSERT_EQ(WaveIsPlaying(player), 1);
    EXPECT_EQ(WaveEnable(player, 0), 1) << ErrorText();
    EXPECT_EQ(WaveIsPlaying(player), 0);
    EXPECT_EQ(WaveIsEnabled(player), 0);
    const Received r = Locate(Captured(), kMono8.Silence());
    EXPECT_LT(r.sound.size(), longSound.size());
    EXPECT_TRUE(IsStartOf(r.sound, longSound));

    MarkCapture();
    EXPECT_EQ(WavePlay(player, "SHORT"), 1) << ErrorText();
    EXPECT_EQ(WaveIsPlaying(player), 0);
    EXPECT_EQ(WaveWait(player), 1);
    // Switching on again starts nothing.
    EXPECT_EQ(WaveEnable(player, 1), 1);
    EXPECT_EQ(WaveIsEnabled(player), 1);
    EXPECT_EQ(WaveIsPlaying(player), 0);
    EXPECT_TRUE(CaptureStillMarked());

    ASSERT_EQ(WavePlay(player, "SHORT"), 1) << ErrorText();
    EXPECT_EQ(WaveWait(player), 1);
    ExpectPlayedWhole(shortSound, kMono8, "switched on again");
    EXPECT_EQ(WaveClose(player), 1);
}

TEST_F(WaveExports, AQuitMessageEndsTheWaitEarlyAndIsPostedAgainForTheHost) {
    AddSound("LONG", 30 * 22050);  // 30 s, some 8 s on Wine's null device
    const auto shortSound = AddSound("SHORT", 3000, kMono8, 9);
    HAWAVE player = WaveOpen(game_.Source(), 4096, 4);
    ASSERT_NE(player, nullptr) << ErrorText();
    // Nothing playing: the wait returns at once.
    EXPECT_EQ(WaveWait(player), 1);

    ASSERT_EQ(WavePlay(player, "LONG"), 1) << ErrorText();
    const DWORD self = GetCurrentThreadId();
    TestThread quitter([self] {
        Sleep(100);
        PostThreadMessageA(self, WM_QUIT, 7, 0);
    });
    EXPECT_EQ(WaveWait(player), 1) << ErrorText();
    quitter.join();
    // The wait gave up with the sound still playing...
    EXPECT_EQ(WaveIsPlaying(player), 1);
    // ...and left a quit request (exit code 0) for the host's own loop.
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));

    EXPECT_EQ(WaveStop(player), 1) << ErrorText();
    EXPECT_EQ(WaveIsPlaying(player), 0);
    ASSERT_EQ(WavePlay(player, "SHORT"), 1) << ErrorText();
    EXPECT_EQ(WaveWait(player), 1);
    ExpectPlayedWhole(shortSound, kMono8, "after a quit during a wait");
    EXPECT_EQ(WaveClose(player), 1);
}

TEST_F(WaveExports, TwoPlayersPlayAtOnceAndBothFinish) {
    // Wine mixes both devices into the one file from its start, so only
    // their completion is checked here.
    AddSound("ONE", 20000, kMono8, 1);
    AddSound("TWO", 40000, kStereo16, 2);
    HAWAVE one = WaveOpen(game_.Source(), 2048, 2);
    HAWAVE two = WaveOpen(game_.Source(), 4096, 3);
    ASSERT_NE(one, nullptr) << ErrorText();
    ASSERT_NE(two, nullptr) << ErrorText();
    ASSERT_EQ(WavePlay(one, "ONE"), 1) << ErrorText();
    ASSERT_EQ(WavePlay(two, "TWO"), 1) << ErrorText();
    EXPECT_EQ(WaveIsPlaying(one), 1);
    EXPECT_EQ(WaveIsPlaying(two), 1);
    // Waiting on one serves the other's notices too.
    EXPECT_EQ(WaveWait(one), 1);
    EXPECT_EQ(WaveIsPlaying(one), 0);
    EXPECT_EQ(WaveWait(two), 1);
    EXPECT_EQ(WaveIsPlaying(two), 0);
    std::printf("figures: two players: %zu bytes in the file\n", Captured().size());
    EXPECT_FALSE(Captured().empty());
    // Both play on afterwards, one at a time, whole.
    const auto again = AddSound("AGAIN", 4000, kMono8, 4);
    ASSERT_EQ(WavePlay(two, "AGAIN"), 1) << ErrorText();
    EXPECT_EQ(WaveWait(two), 1);
    ExpectPlayedWhole(again, kMono8, "second player alone");
    ASSERT_EQ(WavePlay(one, "AGAIN"), 1) << ErrorText();
    EXPECT_EQ(WaveWait(one), 1);
    ExpectPlayedWhole(again, kMono8, "first player alone");
    EXPECT_EQ(WaveClose(one), 1);
    EXPECT_EQ(WaveClose(two), 1);
}

TEST_F(WaveExports, ClosingDuringASoundStopsIt) {
    AddSound("LONG", 5 * 22050);
    HAWAVE player = WaveOpen(game_.Source(), 4096, 4);
    ASSERT_NE(player, nullptr) << ErrorText();
    ASSERT_EQ(WavePlay(player, "LONG"), 1) << ErrorText();
    ServeMessages(50);
    EXPECT_EQ(WaveClose(player), 1) << ErrorText();
    EXPECT_EQ(WaveClose(nullptr), 1);
}

TEST_F(WaveExports, FailuresLeaveTheLibrarysTextsByteForByte) {
    EXPECT_EQ(WaveOpen(game_.Source(), 0, 2), nullptr);
    EXPECT_EQ(ErrorText(), "WaveOpen: block size is 0");

    HAWAVE player = WaveOpen(game_.Source(), 1024, 2);
    ASSERT_NE(player, nullptr) << ErrorText();
    game_.WriteSound("MOVIE", WaveFileOf(kMono8, SoundData(100), "AVI "));
    MarkCapture();
    EXPECT_EQ(WavePlay(player, "MOVIE"), 0);
    EXPECT_EQ(ErrorText(), "MOVIE: not a WAVE file");
    EXPECT_EQ(WaveIsPlaying(player), 0);
    EXPECT_TRUE(CaptureStillMarked());
    // Successful calls leave the text as it was.
    const auto data = AddSound("FINE", 2000);
    EXPECT_EQ(WavePlay(player, "FINE"), 1) << ErrorText();
    EXPECT_EQ(WaveWait(player), 1);
    EXPECT_EQ(WaveClose(player), 1);
    EXPECT_EQ(ErrorText(), "MOVIE: not a WAVE file");
    ExpectPlayedWhole(data, kMono8, "after a failed play");
}

// The data chunk of a RIFF WAVE file, or nothing when the file has none.
std::optional<std::vector<std::byte>> DataChunkOf(const std::vector<std::byte>& file) {
    const auto word = [&](std::size_t at) {
        return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 | std::uint32_t(file[at + 2]) << 16 |
               std::uint32_t(file[at + 3]) << 24;
    };
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::uint64_t size = word(at + 4);
        if (at + 8 + size > file.size()) return std::nullopt;
        if (std::memcmp(file.data() + at, "data", 4) == 0) {
            return std::vector<std::byte>(file.begin() + std::ptrdiff_t(at + 8),
                                          file.begin() + std::ptrdiff_t(at + 8 + size));
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

// The sounds that Debian's alsa-utils installs, read where the package puts
// them: each reaches the device as its data chunk. They are 16-bit, whose
// silence is the byte 0 that the sounds themselves hold too, so the bytes are
// compared with the 0 bytes taken out of both, and the counts whole.
TEST_F(WaveExports, RealSoundsReachTheDeviceAsTheirDataChunks) {
    const std::string folder = "Z:\\usr\\share\\sounds\\alsa\\";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*.wav").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) GTEST_SKIP() << "the sounds of alsa-utils are not installed";
    std::vector<std::string> files;
    do files.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    const auto withoutZeros = [](std::vector<std::byte> bytes) {
        bytes.erase(std::remove(bytes.begin(), bytes.end(), std::byte{0}), bytes.end());
        return bytes;
    };
    HAWAVE player = WaveOpen(game_.Source(), 4096, 2);
    ASSERT_NE(player, nullptr) << ErrorText();
    int index = 0;
    for (const std::string& file : files) {
        const std::vector<std::byte> bytes = ReadWaveCapture(folder + file);
        const auto data = DataChunkOf(bytes);
        ASSERT_TRUE(data.has_value()) << file;
        const std::string name = "REAL" + std::to_string(index++);
        game_.WriteSound(name, bytes);
        ASSERT_EQ(WavePlay(player, name.c_str()), 1) << file << ": " << ErrorText();
        EXPECT_EQ(WaveWait(player), 1) << file;
        const auto out = Captured();
        EXPECT_TRUE(withoutZeros(out) == withoutZeros(*data)) << file << ": " << out.size() << " bytes received of "
                                                              << data->size();
        EXPECT_GE(out.size(), data->size() - data->size() % 2) << file;
        EXPECT_LE(out.size(), data->size() + 2 * kMostTrailingSilence) << file;
    }
    EXPECT_GT(index, 0);
    EXPECT_EQ(WaveClose(player), 1);
}

}  // namespace
}  // namespace doz::test
