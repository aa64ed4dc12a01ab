// The Win32 wave output backend over Wine's real waveOut device. The test
// run gives Wine an ALSA configuration whose default device writes every
// byte it is given into a file (wave_capture.h), so that the bytes played
// can be compared with the bytes written. Notices come as messages to a hidden window, so an X display is
// needed too. Each test opens the device anew, which empties the file.
// README.md beside this file lists what Wine gives.
#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "message_window.h"
#include "wave_capture.h"
#include "platform/mm_result.h"
#include "platform/threading.h"
#include "platform/wave_output.h"

namespace doz::platform {
namespace {

using test::MessageWindow;
using test::ServeMessagesUntil;

constexpr std::uint32_t kHeaderSize = sizeof(WaveHeader);
// Long enough for any notice Wine owes; a test that waits this long fails.
constexpr std::uint32_t kPatienceMs = 20000;

struct PcmFormat {
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;

    std::uint32_t FrameSize() const { return channels * bits / 8u; }
    std::uint32_t BytesPerSecond() const { return rate * FrameSize(); }
    std::byte Silence() const { return bits == 8 ? std::byte{0x80} : std::byte{0}; }
    // The record handed to waveOutOpen: a WAVEFORMATEX without extra bytes.
    std::vector<std::byte> Record(std::uint16_t tag = WAVE_FORMAT_PCM) const {
        WAVEFORMATEX format{};
        format.wFormatTag = tag;
        format.nChannels = channels;
        format.nSamplesPerSec = rate;
        format.nAvgBytesPerSec = BytesPerSecond();
        format.nBlockAlign = static_cast<WORD>(FrameSize());
        format.wBitsPerSample = bits;
        const auto* bytes = reinterpret_cast<const std::byte*>(&format);
        return {bytes, bytes + sizeof format};
    }
};

std::string Describe(const PcmFormat& f) {
    return std::to_string(f.channels) + "ch/" + std::to_string(f.rate) + "Hz/" +
           std::to_string(f.bits) + "bit";
}

// Sample bytes that are never silence and differ from block to block.
std::vector<std::byte> Pattern(std::size_t length, std::uint32_t seed) {
    std::vector<std::byte> bytes(length);
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::byte& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = std::byte(0x01 + (state >> 16) % 0x7E);  // 0x01..0x7E
    }
    return bytes;
}

// A block and its header, at a fixed address while the device holds it.
struct Block {
    std::vector<std::byte> data;
    WaveHeader header;
};

class WineWaveDevice : public ::testing::Test {
protected:
    WaveOutput& output = DefaultWaveOutput();
    std::unique_ptr<MessageWindow> window;
    std::string outPath;

    void SetUp() override {
        ASSERT_TRUE(test::HasDisplay()) << test::kNeedsDisplay;
        outPath = test::WaveCapturePath();
        ASSERT_FALSE(outPath.empty()) << test::kNeedsWaveCapture;
        window = std::make_unique<MessageWindow>("DozWaveTestWindow");
        ASSERT_NE(window->Handle(), kNoWindow);
    }

    // Opens the default device for `format` with notices to the window.
    WaveOutHandle Open(const PcmFormat& format) {
        const std::vector<std::byte> record = format.Record();
        WaveOutHandle device = kNoWaveOut;
        const std::uint32_t result = output.Open(device, kWaveMapper, record, window->Handle(), 0,
                                                 kCallbackWindow);
        EXPECT_EQ(result, kMmNoError) << Describe(format);
        return device;
    }

    static std::vector<std::unique_ptr<Block>> MakeBlocks(const std::vector<std::size_t>& sizes,
                                                          std::uint32_t seed = 0) {
        std::vector<std::unique_ptr<Block>> blocks;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            auto block = std::make_unique<Block>();
            block->data = Pattern(sizes[i], seed + static_cast<std::uint32_t>(i));
            block->header.data = block->data.data();
            block->header.bufferLength = static_cast<std::uint32_t>(sizes[i]);
            blocks.push_back(std::move(block));
        }
        return blocks;
    }

    void Write(WaveOutHandle device, std::vector<std::unique_ptr<Block>>& blocks) {
        for (auto& block : blocks) {
            ASSERT_EQ(output.PrepareHeader(device, &block->header, kHeaderSize), kMmNoError);
            ASSERT_EQ(output.Write(device, &block->header, kHeaderSize), kMmNoError);
        }
    }

    // The numbers of the MM_WOM_... notices so far, in order.
    std::vector<std::uint32_t> WaveNotices() const {
        std::vector<std::uint32_t> notices;
        for (const auto& m : window->Received())
            if (m.message >= kWaveOutOpenMessage && m.message <= kWaveOutDoneMessage)
                notices.push_back(m.message);
        return notices;
    }

    // The MM_WOM_DONE notices of `device` so far.
    std::vector<test::ReceivedMessage> Done(WaveOutHandle device) const {
        std::vector<test::ReceivedMessage> done;
        for (const auto& m : window->Received(kWaveOutDoneMessage))
            if (m.wParam == static_cast<std::uintptr_t>(device)) done.push_back(m);
        return done;
    }

    bool ServeUntilDone(WaveOutHandle device, std::size_t count) {
        return ServeMessagesUntil([&] { return Done(device).size() >= count; }, kPatienceMs);
    }

    // Every block came back once, in the order written, marked done.
    void ExpectAllBackInOrder(WaveOutHandle device,
                              const std::vector<std::unique_ptr<Block>>& blocks) {
        const auto done = Done(device);
        ASSERT_EQ(done.size(), blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(done[i].lParam, reinterpret_cast<std::intptr_t>(&blocks[i]->header)) << i;
            EXPECT_NE(blocks[i]->header.flags & kWaveHeaderDone, 0u) << i;
            EXPECT_EQ(blocks[i]->header.flags & kWaveHeaderInQueue, 0u) << i;
        }
    }

    void Finish(WaveOutHandle device, std::vector<std::unique_ptr<Block>>& blocks) {
        for (auto& block : blocks)
            EXPECT_EQ(output.UnprepareHeader(device, &block->header, kHeaderSize), kMmNoError);
        EXPECT_EQ(output.Close(device), kMmNoError);
        EXPECT_TRUE(ServeMessagesUntil(
            [&] {
                for (const auto& m : window->Received(kWaveOutCloseMessage))
                    if (m.wParam == static_cast<std::uintptr_t>(device)) return true;
                return false;
            },
            kPatienceMs));
    }

    std::vector<std::byte> ReadOut() const { return test::ReadWaveCapture(outPath); }
};

std::vector<std::byte> Joined(const std::vector<std::unique_ptr<Block>>& blocks) {
    std::vector<std::byte> all;
    for (const auto& block : blocks) all.insert(all.end(), block->data.begin(), block->data.end());
    return all;
}

std::size_t CountLeading(std::span<const std::byte> bytes, std::byte value) {
    std::size_t n = 0;
    while (n < bytes.size() && bytes[n] == value) ++n;
    return n;
}

TEST_F(WineWaveDevice, PlaysExactlyTheBytesWrittenThenSilence) {
    const PcmFormat formats[] = {
        {1, 11025, 8}, {2, 22050, 8}, {1, 22050, 16}, {2, 44100, 16}};
    for (const PcmFormat& format : formats) {
        SCOPED_TRACE(Describe(format));
        window = std::make_unique<MessageWindow>("DozWaveTestWindow");
        const std::uint32_t frame = format.FrameSize();
        // A one-frame block, a large one, a short tail.
        auto blocks = MakeBlocks({frame, 4096, 8192, 3 * frame});
        const DWORD start = GetTickCount();
        const WaveOutHandle device = Open(format);
        ASSERT_NE(device, kNoWaveOut);
        EXPECT_EQ(window->Received(kWaveOutOpenMessage).size(), 0u);  // posted, not yet served
        EXPECT_EQ(output.Pause(device), kMmNoError);
        Write(device, blocks);
        EXPECT_EQ(output.Restart(device), kMmNoError);
        ASSERT_TRUE(ServeUntilDone(device, blocks.size()));
        const DWORD played = GetTickCount() - start;
        ExpectAllBackInOrder(device, blocks);
        EXPECT_EQ(WaveNotices().front(), kWaveOutOpenMessage);
        const std::size_t sizeAtDone = ReadOut().size();
        Finish(device, blocks);
        // An odd-sized block, not a whole number of frames, plays as it is.

        const std::vector<std::byte> expected = Joined(blocks);
        const std::vector<std::byte> out = ReadOut();
        ASSERT_GE(out.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
        const std::span<const std::byte> rest(out.begin() + expected.size(), out.end());
        EXPECT_EQ(CountLeading(rest, format.Silence()), rest.size());
        std::printf("figures: %s: %zu bytes (%u ms) written, all done after %lu ms with %zu in "
                    "the file, %zu after close (%zu silence)\n",
                    Describe(format).c_str(), expected.size(),
                    static_cast<unsigned>(expected.size() * 1000 / format.BytesPerSecond()),
                    static_cast<unsigned long>(played), sizeAtDone, out.size(), rest.size());
    }
}

TEST_F(WineWaveDevice, ResetHandsBackEveryQueuedBlockInOrderAndStopsTheBytes) {
    const PcmFormat format{1, 22050, 16};
    // 4.8 s of sound in 12 blocks: far more than Wine buffers ahead.
    auto blocks = MakeBlocks(std::vector<std::size_t>(12, 17640), 100);
    const WaveOutHandle device = Open(format);
    ASSERT_NE(device, kNoWaveOut);
    Write(device, blocks);
    ASSERT_TRUE(ServeUntilDone(device, 1));
    const DWORD resetAt = GetTickCount();
    const std::size_t doneBeforeReset = Done(device).size();
    EXPECT_EQ(output.Reset(device), kMmNoError);
    // Every header is back when Reset returns; the notices follow.
    for (const auto& block : blocks) {
        EXPECT_NE(block->header.flags & kWaveHeaderDone, 0u);
        EXPECT_EQ(block->header.flags & kWaveHeaderInQueue, 0u);
    }
    ASSERT_TRUE(ServeUntilDone(device, blocks.size()));
    const DWORD lastNotice = Done(device).back().tick - resetAt;
    ExpectAllBackInOrder(device, blocks);
    const std::size_t sizeAtReset = ReadOut().size();
    // Reset does not leave the device paused: what is written next plays.
    auto more = MakeBlocks({4410}, 200);
    Write(device, more);
    ASSERT_TRUE(ServeUntilDone(device, blocks.size() + 1));
    blocks.push_back(std::move(more[0]));
    Finish(device, blocks);

    // The file holds the start of the sound, cut at a whole frame, then
    // possibly silence, then the block written after the reset.
    const std::vector<std::byte> next = std::move(blocks.back()->data);
    blocks.pop_back();
    const std::vector<std::byte> sound = Joined(blocks);
    const std::vector<std::byte> out = ReadOut();
    const auto cut = std::mismatch(sound.begin(), sound.end(), out.begin(), out.end());
    const std::size_t played = static_cast<std::size_t>(cut.first - sound.begin());
    EXPECT_LT(played, sound.size());
    EXPECT_EQ(played % format.FrameSize(), 0u);
    const std::span<const std::byte> after(out.begin() + played, out.end());
    const std::size_t silence = CountLeading(after, format.Silence());
    const std::span<const std::byte> tail = after.subspan(silence);
    ASSERT_GE(tail.size(), next.size());
    EXPECT_TRUE(std::equal(next.begin(), next.end(), tail.begin()));
    EXPECT_EQ(CountLeading(tail.subspan(next.size()), format.Silence()), tail.size() - next.size());
    std::printf("figures: reset after %zu of %zu blocks done: %zu of %zu bytes played (%zu in the "
                "file at the reset), last notice %lu ms after, then %zu silence before the next "
                "block\n",
                doneBeforeReset, blocks.size(), played, sound.size(), sizeAtReset,
                static_cast<unsigned long>(lastNotice), silence);
}

TEST_F(WineWaveDevice, PauseHoldsTheSoundUntilRestart) {
    const PcmFormat format{1, 22050, 16};
    auto blocks = MakeBlocks({8820, 8820}, 300);
    const WaveOutHandle device = Open(format);
    ASSERT_NE(device, kNoWaveOut);
    EXPECT_EQ(output.Pause(device), kMmNoError);
    Write(device, blocks);
    // Nothing comes back while paused.
    ServeMessagesUntil([] { return false; }, 300);
    EXPECT_TRUE(Done(device).empty());
    const std::size_t sizeWhilePaused = ReadOut().size();
    EXPECT_EQ(output.Restart(device), kMmNoError);
    ASSERT_TRUE(ServeUntilDone(device, 1));
    // Paused in the middle: the rest waits, and nothing is lost.
    EXPECT_EQ(output.Pause(device), kMmNoError);
    EXPECT_EQ(output.Pause(device), kMmNoError);  // pausing twice is harmless
    const std::size_t doneAtPause = Done(device).size();
    ServeMessagesUntil([] { return false; }, 300);
    const std::size_t doneWhilePaused = Done(device).size() - doneAtPause;
    EXPECT_EQ(output.Restart(device), kMmNoError);
    ASSERT_TRUE(ServeUntilDone(device, blocks.size()));
    ExpectAllBackInOrder(device, blocks);
    Finish(device, blocks);

    const std::vector<std::byte> sound = Joined(blocks);
    const std::vector<std::byte> out = ReadOut();
    // The sound, with silence only before its start and after its end.
    const std::size_t lead = CountLeading(out, format.Silence());
    ASSERT_GE(out.size() - lead, sound.size());
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), out.begin() + lead));
    std::printf("figures: pause: %zu bytes in the file while paused before the start, %zu "
                "silence before the sound, %zu blocks done while paused in the middle\n",
                sizeWhilePaused, lead, doneWhilePaused);
}

TEST_F(WineWaveDevice, TwoDevicesPlayAtOnce) {
    const PcmFormat format{1, 22050, 16};
    auto first = MakeBlocks({4410, 4410, 4410}, 400);
    auto second = MakeBlocks({2000, 2000}, 500);
    const WaveOutHandle a = Open(format);
    const WaveOutHandle b = Open(format);
    ASSERT_NE(a, kNoWaveOut);
    ASSERT_NE(b, kNoWaveOut);
    EXPECT_NE(a, b);
    Write(a, first);
    Write(b, second);
    ASSERT_TRUE(ServeUntilDone(a, first.size()));
    ASSERT_TRUE(ServeUntilDone(b, second.size()));
    ExpectAllBackInOrder(a, first);
    ExpectAllBackInOrder(b, second);
    Finish(a, first);
    Finish(b, second);
    // Each device opens the file anew, with its own position in it: the two
    // sounds overwrite each other there, so the file says nothing more.
    const std::vector<std::byte> out = ReadOut();
    const std::vector<std::byte> sound = Joined(first);
    std::printf("figures: two devices: %zu bytes in the file for %zu + %zu written; the first "
                "sound %s\n",
                out.size(), sound.size(), Joined(second).size(),
                out.size() >= sound.size() && std::equal(sound.begin(), sound.end(), out.begin())
                    ? "is there whole"
                    : "is not there whole");
}

TEST_F(WineWaveDevice, FormatsAndRecordsItCannotPlayAreRefused) {
    const PcmFormat pcm{1, 22050, 16};
    const std::vector<std::byte> record = pcm.Record();
    const struct {
        const char* what;
        std::vector<std::byte> record;
        std::uint32_t deviceId;
        std::uint32_t expected;
    } cases[] = {
        {"unknown format tag", pcm.Record(0x1234), kWaveMapper, kWaveBadFormat},
        {"record shorter than PCM needs",
         std::vector<std::byte>(record.begin(), record.begin() + 14), kWaveMapper,
         kMmInvalidParameter},
        {"no such device", record, 7, kMmBadDeviceId},
    };
    for (const auto& c : cases) {
        WaveOutHandle device{0x5678};
        EXPECT_EQ(output.Open(device, c.deviceId, c.record, window->Handle(), 0, kCallbackWindow),
                  c.expected)
            << c.what;
        EXPECT_EQ(device, kNoWaveOut) << c.what;
    }
    // A tag other than PCM has an extra-size field: a record too short for
    // it, or for the bytes it announces, is not read past its end.
    std::vector<std::byte> extended = pcm.Record(0x1234);
    extended[16] = std::byte{8};  // cbSize 8, with no bytes behind it
    WaveOutHandle device{0x5678};
    EXPECT_EQ(output.Open(device, kWaveMapper, extended, window->Handle(), 0, kCallbackWindow),
              kMmInvalidParameter);
    extended.resize(17);
    EXPECT_EQ(output.Open(device, kWaveMapper, extended, window->Handle(), 0, kCallbackWindow),
              kMmInvalidParameter);
    EXPECT_TRUE(window->Received(kWaveOutOpenMessage).empty());

    // Wine opens these PCM formats too (what it plays then is not checked).
    for (const PcmFormat& odd : {PcmFormat{1, 22050, 12}, PcmFormat{7, 22050, 16}}) {
        const std::vector<std::byte> oddRecord = odd.Record();
        device = kNoWaveOut;
        EXPECT_EQ(output.Open(device, kWaveMapper, oddRecord, window->Handle(), 0, kCallbackWindow),
                  kMmNoError)
            << Describe(odd);
        if (device != kNoWaveOut) {
            EXPECT_EQ(output.Close(device), kMmNoError);
        }
    }
}

TEST_F(WineWaveDevice, CallsOnAHeaderOrDeviceInTheWrongStateAreRefused) {
    const PcmFormat format{1, 22050, 16};
    auto blocks = MakeBlocks({4410}, 600);
    WaveHeader& header = blocks[0]->header;
    const WaveOutHandle device = Open(format);
    ASSERT_NE(device, kNoWaveOut);
    EXPECT_EQ(output.Write(device, &header, kHeaderSize), kWaveUnprepared);
    EXPECT_EQ(output.PrepareHeader(device, &header, kHeaderSize), kMmNoError);
    EXPECT_EQ(output.Pause(device), kMmNoError);
    EXPECT_EQ(output.Write(device, &header, kHeaderSize), kMmNoError);
    EXPECT_EQ(output.UnprepareHeader(device, &header, kHeaderSize), kWaveStillPlaying);
    EXPECT_EQ(output.Reset(device), kMmNoError);
    ASSERT_TRUE(ServeUntilDone(device, 1));
    Finish(device, blocks);
    EXPECT_EQ(output.Close(device), kMmInvalidHandle);
    EXPECT_EQ(output.Pause(device), kMmInvalidHandle);
}

TEST_F(WineWaveDevice, WineClosesADeviceWithBlocksQueuedAndNeverReturnsThem) {
    // Windows refuses this with WAVERR_STILLPLAYING; Wine closes the device
    // and the queued block stays marked as queued, with no notice: the
    // library always resets before it closes.
    const PcmFormat format{1, 22050, 16};
    auto blocks = MakeBlocks({4410}, 700);
    WaveHeader& header = blocks[0]->header;
    const WaveOutHandle device = Open(format);
    ASSERT_NE(device, kNoWaveOut);
    EXPECT_EQ(output.Pause(device), kMmNoError);
    ASSERT_EQ(output.PrepareHeader(device, &header, kHeaderSize), kMmNoError);
    ASSERT_EQ(output.Write(device, &header, kHeaderSize), kMmNoError);
    EXPECT_EQ(output.Close(device), kMmNoError);
    EXPECT_EQ(output.Reset(device), kMmInvalidHandle);
    EXPECT_TRUE(ServeMessagesUntil(
        [&] { return !window->Received(kWaveOutCloseMessage).empty(); }, kPatienceMs));
    ServeMessagesUntil([] { return false; }, 200);
    EXPECT_TRUE(Done(device).empty());
    std::printf("figures: closed with a block queued: its flags are 0x%x\n",
                static_cast<unsigned>(header.flags));
}

TEST(Win32WaveOutput, ErrorTextsAreWines) {
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {kMmBadDeviceId, "A device ID has been used that is out of range for your system."},
        {kMmInvalidParameter, "An invalid parameter was passed to a system function."},
        {kWaveBadFormat,
         "The specified format is not supported or cannot be translated. Use the Capabilities "
         "function to determine the supported formats."},
        {kWaveStillPlaying,
         "Cannot perform this operation while media data is still playing. Reset the device, or "
         "wait until the data is finished playing."},
        {kWaveUnprepared,
         "The wave header was not prepared. Use the Prepare function to prepare the header, and "
         "then try again."},
    };
    for (const auto& c : cases) {
        char text[256] = {};
        EXPECT_EQ(DefaultWaveOutput().GetErrorText(c.code, text, sizeof text), kMmNoError);
        EXPECT_STREQ(text, c.text);
    }
    char text[256] = {};
    EXPECT_EQ(DefaultWaveOutput().GetErrorText(12, text, sizeof text), kMmBadErrorNumber);
    EXPECT_EQ(DefaultWaveOutput().GetErrorText(64, text, sizeof text), kMmBadErrorNumber);
}

}  // namespace
}  // namespace doz::platform
