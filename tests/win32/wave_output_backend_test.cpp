// The Win32 wave output backend over Wine's real waveOut device. The test
// run gives Wine an ALSA configuration whose default device writes every
// byte it is given into a file (DOZ_WAVE_OUT names it; scripts/test-win32.sh
// sets it up), so that the bytes played can be compared with the bytes
// written. Notices come as messages to a hidden window, so an X display is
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

std::string WindowsPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

class WineWaveDevice : public ::testing::Test {
protected:
    WaveOutput& output = DefaultWaveOutput();
    std::unique_ptr<MessageWindow> window;
    std::string outPath;

    void SetUp() override {
        ASSERT_TRUE(test::HasDisplay()) << test::kNeedsDisplay;
        char path[MAX_PATH] = {};
        const DWORD length = GetEnvironmentVariableA("DOZ_WAVE_OUT", path, sizeof path);
        ASSERT_TRUE(length > 0 && length < sizeof path)
            << "DOZ_WAVE_OUT must name the file that Wine's ALSA device writes "
               "(label wave; scripts/test-win32.sh sets it up)";
        outPath = WindowsPath(path);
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

    std::vector<std::byte> ReadOut() const {
        std::vector<std::byte> bytes;
        HANDLE file = CreateFileA(outPath.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return bytes;
        bytes.resize(GetFileSize(file, nullptr));
        DWORD read = 0;
        if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read,
                                        nullptr))
            read = 0;
        bytes.resize(read);
        CloseHandle(file);
        return bytes;
    }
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

}  // namespace
}  // namespace doz::platform
