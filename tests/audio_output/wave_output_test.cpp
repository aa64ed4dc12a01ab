// The native waveOut calls over an in-memory recorder pumped by the test:
// what the recorder receives, the notices, and Windows' rules and codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio_output/wave_test_support.h"
#include "platform/mm_result.h"
#include "platform/posix/audio/memory_recorder.h"
#include "platform/posix/audio/native_wave_output.h"
#include "platform/posix/audio/silent_output.h"

namespace doz::test {
namespace {

using platform::WaveHeader;
using platform::WaveOutHandle;
namespace audio = platform::posix::audio;

constexpr std::uint32_t kSize = sizeof(WaveHeader);
// WAVEHDR's size on the 32-bit system: what the wave player passes, and the
// least the output takes.
constexpr std::uint32_t kWin32HeaderSize = 32;

// `frames` frames of distinct samples for the format.
std::vector<std::byte> Samples(std::uint16_t channels, std::uint16_t bits, std::size_t frames) {
    std::vector<std::byte> bytes;
    for (std::size_t i = 0; i < frames * channels; ++i) {
        if (bits == 8) {
            bytes.push_back(std::byte((i * 37 + 3) & 0xFF));
        } else {
            const auto value = std::uint16_t(i * 2654435761u >> 7);
            bytes.push_back(std::byte(value & 0xFF));
            bytes.push_back(std::byte(value >> 8));
        }
    }
    return bytes;
}

// The stereo float frames the mix should receive for those bytes.
std::vector<float> Expected(std::span<const std::byte> bytes, std::uint16_t channels, std::uint16_t bits) {
    std::vector<float> values;
    if (bits == 8) {
        for (std::byte b : bytes) values.push_back(float(int(b) - 128) / 128.0f);
    } else {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            values.push_back(float(std::int16_t(int(bytes[i]) | int(bytes[i + 1]) << 8)) / 32768.0f);
        }
    }
    if (channels == 2) return values;
    std::vector<float> stereo;
    for (float v : values) {
        stereo.push_back(v);
        stereo.push_back(v);
    }
    return stereo;
}

class WaveOutputTest : public ::testing::Test {
protected:
    WaveOutHandle OpenDevice(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
        const auto format = PcmFormatRecord(channels, rate, bits);
        WaveOutHandle device{};
        EXPECT_EQ(waveOut_.Open(device, platform::kWaveMapper, format, window_.Handle(), 0,
                                platform::kCallbackWindow),
                  platform::kMmNoError);
        return device;
    }
    void Queue(WaveOutHandle device, Block& block) {
        ASSERT_EQ(waveOut_.PrepareHeader(device, &block.header, kSize), platform::kMmNoError);
        ASSERT_EQ(waveOut_.Write(device, &block.header, kSize), platform::kMmNoError);
    }
    std::vector<float> Pumped(std::uint64_t frames) {
        const std::size_t before = recorder_.Samples().size();
        recorder_.Pump(frames);
        const std::vector<float> all = recorder_.Samples();
        return {all.begin() + std::ptrdiff_t(before), all.end()};
    }

    audio::MemoryRecorder recorder_{44100, false};
    audio::NativeWaveOutput waveOut_{recorder_};
    NoticeWindow window_;
};

struct PcmCase {
    std::uint16_t channels;
    std::uint16_t bits;
};

class WaveOutputFormatTest : public WaveOutputTest, public ::testing::WithParamInterface<PcmCase> {};

TEST_P(WaveOutputFormatTest, TheMixReceivesExactlyTheSamplesWrittenThenTheBlocksComeBackInOrder) {
    const auto [channels, bits] = GetParam();
    const std::vector<std::byte> all = Samples(channels, bits, 1500);
    const std::size_t split = 700 * std::size_t(channels * bits / 8);
    Block first({all.begin(), all.begin() + std::ptrdiff_t(split)});
    Block second({all.begin() + std::ptrdiff_t(split), all.end()});

    const WaveOutHandle device = OpenDevice(channels, 44100, bits);
    Queue(device, first);
    Queue(device, second);
    EXPECT_EQ(first.header.flags, platform::kWaveHeaderPrepared | platform::kWaveHeaderInQueue);
    const std::vector<float> mixed = Pumped(1600);

    std::vector<float> expected = Expected(all, channels, bits);
    expected.resize(1600 * 2, 0.0f);  // then silence
    EXPECT_EQ(mixed, expected);
    EXPECT_EQ(first.header.flags, platform::kWaveHeaderPrepared | platform::kWaveHeaderDone);
    EXPECT_EQ(second.header.flags, platform::kWaveHeaderPrepared | platform::kWaveHeaderDone);
    EXPECT_EQ(waveOut_.Close(device), platform::kMmNoError);
    EXPECT_EQ(window_.Take(), (std::vector<Notice>{Open(device), Done(device, first), Done(device, second),
                                                   Closed(device)}));
}

INSTANTIATE_TEST_SUITE_P(EightAndSixteenBitsMonoAndStereo, WaveOutputFormatTest,
                         ::testing::Values(PcmCase{1, 8}, PcmCase{2, 8}, PcmCase{1, 16}, PcmCase{2, 16}),
                         [](const ::testing::TestParamInfo<PcmCase>& info) {
                             return std::string(info.param.channels == 1 ? "Mono" : "Stereo") +
                                    std::to_string(info.param.bits) + "Bit";
                         });

TEST_F(WaveOutputTest, EachBlockComesBackOnceItsLastFramePlayedAndNotBefore) {
    const WaveOutHandle device = OpenDevice(2, 44100, 16);
    Block a(Samples(2, 16, 100));
    Block b(Samples(2, 16, 50));
    Block empty({});
    Block c(Samples(2, 16, 10));
    for (Block* block : {&a, &b, &empty, &c}) Queue(device, *block);
    window_.Take();

    Pumped(99);
    EXPECT_TRUE(window_.Take().empty());
    Pumped(1);
    EXPECT_EQ(window_.Take(), std::vector<Notice>{Done(device, a)});
    Pumped(50);  // b ends, and the empty block behind it goes at once
    EXPECT_EQ(window_.Take(), (std::vector<Notice>{Done(device, b), Done(device, empty)}));
    Pumped(10);
    EXPECT_EQ(window_.Take(), std::vector<Notice>{Done(device, c)});
    EXPECT_EQ(waveOut_.Close(device), platform::kMmNoError);
}

TEST_F(WaveOutputTest, HalfTheOutputRateGivesEveryFrameTwiceWithTheMidpointBetween) {
    const WaveOutHandle device = OpenDevice(1, 22050, 16);
    std::vector<std::byte> bytes;
    for (int i = 0; i < 64; ++i) {
        const auto value = std::uint16_t(i * 256);
        bytes.push_back(std::byte(value & 0xFF));
        bytes.push_back(std::byte(value >> 8));
    }
    Block first({bytes.begin(), bytes.begin() + 64});  // the midpoint crosses into the next block
    Block second({bytes.begin() + 64, bytes.end()});
    Queue(device, first);
    Queue(device, second);
    const std::vector<float> mixed = Pumped(130);
    for (int k = 0; k < 127; ++k) {
        const float expected = float(k) * 128.0f / 32768.0f;
        EXPECT_FLOAT_EQ(mixed[2 * k], expected) << k;
        EXPECT_FLOAT_EQ(mixed[2 * k + 1], expected) << k;
    }
    EXPECT_EQ(mixed[2 * 128], 0.0f);  // 64 frames make 128
    EXPECT_EQ(waveOut_.Close(device), platform::kMmNoError);
}

TEST_F(WaveOutputTest, AFasterSourceRateIsPlayedInProportionallyFewerFrames) {
    const WaveOutHandle device = OpenDevice(2, 48000, 16);
    std::vector<std::byte> bytes;
    for (int i = 0; i < 4800 * 2; ++i) {  // 0.1 s of a constant level
        bytes.push_back(std::byte(0x00));
        bytes.push_back(std::byte(0x20));
    }
    Block block(bytes);
    Queue(device, block);
    window_.Take();
    const std::vector<float> mixed = Pumped(4500);
    std::size_t sounding = 0;
    while (sounding < mixed.size() / 2 && mixed[2 * sounding] != 0.0f) ++sounding;
    EXPECT_EQ(sounding, 4410u);  // 4800 * 44100 / 48000
    EXPECT_EQ(window_.Take(), std::vector<Notice>{Done(device, block)});
    EXPECT_EQ(waveOut_.Close(device), platform::kMmNoError);
}

TEST_F(WaveOutputTest, AFourTimesFasterSourceGivesEveryFourthFrameAcrossBlockEnds) {
    const WaveOutHandle device = OpenDevice(1, 176400, 16);
    std::vector<std::byte> bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes.push_back(std::byte(i & 0xFF));
        bytes.push_back(std::byte(i >> 8));
    }
    std::vector<Block> blocks;
    blocks.reserve(3);
    for (const auto& [from, to] : {std::pair{0, 333}, std::pair{333, 667}, std::pair{667, 1000}}) {
        blocks.emplace_back(std::vector<std::byte>(bytes.begin() + 2 * from, bytes.begin() + 2 * to));
    }
    for (Block& block : blocks) Queue(device, block);
    const std::vector<float> mixed = Pumped(260);
    for (int k = 0; k < 250; ++k) EXPECT_EQ(mixed[2 * k], float(4 * k) / 32768.0f) << k;
    EXPECT_EQ(mixed[2 * 250], 0.0f);
    EXPECT_EQ(waveOut_.Close(device), platform::kMmNoError);
}

TEST_F(WaveOutputTest, SeveralDevicesAreMixedTogether) {
    const WaveOutHandle a = OpenDevice(1, 44100, 16);
    const WaveOutHandle b = OpenDevice(2, 44100, 8);
    Block blockA(Samples(1, 16, 300));
    Block blockB(Samples(2, 8, 200));
    Queue(a, blockA);
    Queue(b, blockB);
    const std::vector<float> mixed = Pumped(300);
    const std::vector<float> fromA = Expected(blockA.data, 1, 16);
    const std::vector<float> fromB = Expected(blockB.data, 2, 8);
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        const float expected = fromA[i] + (i < fromB.size() ? fromB[i] : 0.0f);
        EXPECT_FLOAT_EQ(mixed[i], expected) << i;
    }
    EXPECT_EQ(waveOut_.Close(a), platform::kMmNoError);
    EXPECT_EQ(waveOut_.Close(b), platform::kMmNoError);
}

TEST_F(WaveOutputTest, APausedDeviceHoldsItsPlaceUntilRestarted) {
    const WaveOutHandle device = OpenDevice(2, 44100, 16);
    EXPECT_EQ(waveOut_.Pause(device), platform::kMmNoError);
    Block block(Samples(2, 16, 100));
    Queue(device, block);
    window_.Take();
    EXPECT_EQ(Pumped(500), std::vector<float>(1000, 0.0f));
    EXPECT_TRUE(window_.Take().empty());
    EXPECT_EQ(waveOut_.Restart(device), platform::kMmNoError);
    std::vector<float> expected = Expected(block.data, 2, 16);
    expected.resize(2 * 120, 0.0f);
    EXPECT_EQ(Pumped(120), expected);
    EXPECT_EQ(window_.Take(), std::vector<Notice>{Done(device, block)});
    EXPECT_EQ(waveOut_.Close(device), platform::kMmNoError);
}

TEST_F(WaveOutputTest, ResetHandsBackEveryQueuedBlockInOrderAndPlaysNothingMore) {
    const WaveOutHandle device = OpenDevice(2, 44100, 16);
    Block a(Samples(2, 16, 100));
    Block b(Samples(2, 16, 100));
    Block c(Samples(2, 16, 100));
    for (Block* block : {&a, &b, &c}) Queue(device, *block);
    Pumped(30);
    EXPECT_EQ(waveOut_.Close(device), platform::kWaveStillPlaying);
    EXPECT_EQ(waveOut_.UnprepareHeader(device, &b.header, kSize), platform::kWaveStillPlaying);

    EXPECT_EQ(waveOut_.Reset(device), platform::kMmNoError);
    EXPECT_EQ(window_.Take(), (std::vector<Notice>{Open(device), Done(device, a), Done(device, b),
                                                   Done(device, c)}));
    for (Block* block : {&a, &b, &c}) {
        EXPECT_EQ(block->header.flags, platform::kWaveHeaderPrepared | platform::kWaveHeaderDone);
        EXPECT_EQ(waveOut_.UnprepareHeader(device, &block->header, kSize), platform::kMmNoError);
        EXPECT_EQ(block->header.flags, platform::kWaveHeaderDone);
    }
    EXPECT_EQ(Pumped(100), std::vector<float>(200, 0.0f));
    EXPECT_EQ(waveOut_.Close(device), platform::kMmNoError);
    EXPECT_EQ(window_.Take(), std::vector<Notice>{Closed(device)});
}

TEST_F(WaveOutputTest, HeadersFollowWindowsRulesForPreparingWritingAndUnpreparing) {
    const WaveOutHandle device = OpenDevice(1, 44100, 8);
    Block block(Samples(1, 8, 10));
    EXPECT_EQ(waveOut_.Write(device, &block.header, kSize), platform::kWaveUnprepared);
    EXPECT_EQ(waveOut_.UnprepareHeader(device, &block.header, kSize), platform::kMmNoError);  // not prepared: nothing
    EXPECT_EQ(waveOut_.PrepareHeader(device, &block.header, kSize), platform::kMmNoError);
    EXPECT_EQ(waveOut_.PrepareHeader(device, &block.header, kSize), platform::kMmNoError);  // again: nothing
    EXPECT_EQ(block.header.flags, platform::kWaveHeaderPrepared);
    EXPECT_EQ(waveOut_.Write(device, &block.header, kSize), platform::kMmNoError);
    // Queued twice it would be played (and handed back) twice.
    EXPECT_EQ(waveOut_.Write(device, &block.header, kSize), platform::kWaveStillPlaying);

    EXPECT_EQ(waveOut_.PrepareHeader(device, nullptr, kSize), platform::kMmInvalidParameter);
    EXPECT_EQ(waveOut_.Write(device, &block.header, kWin32HeaderSize - 1), platform::kMmInvalidParameter);
    Block nowhere({});
    nowhere.header.data = nullptr;
    nowhere.header.bufferLength = 16;
    EXPECT_EQ(waveOut_.PrepareHeader(device, &nowhere.header, kSize), platform::kMmInvalidParameter);

    EXPECT_EQ(waveOut_.Reset(device), platform::kMmNoError);
    EXPECT_EQ(waveOut_.Close(device), platform::kMmNoError);

    // A closed device is no device at all.
    for (const std::uint32_t result :
         {waveOut_.Pause(device), waveOut_.Restart(device), waveOut_.Reset(device), waveOut_.Close(device),
          waveOut_.PrepareHeader(device, &block.header, kSize),
          waveOut_.UnprepareHeader(device, &block.header, kSize), waveOut_.Write(device, &block.header, kSize)}) {
        EXPECT_EQ(result, platform::kMmInvalidHandle);
    }
}

struct OpenCase {
    const char* what;
    std::array<std::byte, 16> format;
    std::size_t formatSize;
    std::uint32_t deviceId;
    std::uint32_t flags;
    std::uint32_t result;
};

std::array<std::byte, 16> WithAlign(std::uint16_t align) {
    auto format = PcmFormatRecord(2, 44100, 16);
    format[12] = std::byte(align);
    return format;
}

TEST_F(WaveOutputTest, OpenRefusesWhatWindowsRefusesAndOpensNothing) {
    const std::uint32_t window = platform::kCallbackWindow;
    const OpenCase cases[] = {
        {"ADPCM", PcmFormatRecord(1, 22050, 4, 2), 16, platform::kWaveMapper, window, platform::kWaveBadFormat},
        {"extensible", PcmFormatRecord(2, 44100, 16, 0xFFFE), 16, platform::kWaveMapper, window,
         platform::kWaveBadFormat},
        {"no channels", PcmFormatRecord(0, 44100, 16), 16, platform::kWaveMapper, window, platform::kWaveBadFormat},
        {"three channels", PcmFormatRecord(3, 44100, 16), 16, platform::kWaveMapper, window,
         platform::kWaveBadFormat},
        {"24 bits", PcmFormatRecord(2, 44100, 24), 16, platform::kWaveMapper, window, platform::kWaveBadFormat},
        {"12 bits", PcmFormatRecord(1, 44100, 12), 16, platform::kWaveMapper, window, platform::kWaveBadFormat},
        {"rate 0", PcmFormatRecord(2, 0, 16), 16, platform::kWaveMapper, window, platform::kWaveBadFormat},
        {"rate 1 MHz", PcmFormatRecord(2, 1000000, 16), 16, platform::kWaveMapper, window,
         platform::kWaveBadFormat},
        {"block align 3", WithAlign(3), 16, platform::kWaveMapper, window, platform::kWaveBadFormat},
        {"short record", PcmFormatRecord(2, 44100, 16), 14, platform::kWaveMapper, window,
         platform::kMmInvalidParameter},
        {"device 1", PcmFormatRecord(2, 44100, 16), 16, 1, window, platform::kMmBadDeviceId},
        {"callback function", PcmFormatRecord(2, 44100, 16), 16, platform::kWaveMapper, 0x00030000,
         platform::kMmInvalidFlag},
        {"unknown flag", PcmFormatRecord(2, 44100, 16), 16, platform::kWaveMapper, window | 0x100,
         platform::kMmInvalidFlag},
    };
    for (const OpenCase& c : cases) {
        WaveOutHandle device{77};
        EXPECT_EQ(waveOut_.Open(device, c.deviceId, std::span(c.format).first(c.formatSize), window_.Handle(), 0,
                                c.flags),
                  c.result)
            << c.what;
        EXPECT_EQ(device, WaveOutHandle{77}) << c.what;
    }
    WaveOutHandle device{77};
    const auto good = PcmFormatRecord(1, 11025, 8);
    EXPECT_EQ(waveOut_.Open(device, platform::kWaveMapper, good, platform::WindowHandle{0xDEAD0}, 0, window),
              platform::kMmInvalidParameter);
    // A query answers for the format and opens nothing.
    EXPECT_EQ(waveOut_.Open(device, platform::kWaveMapper, good, window_.Handle(), 0, window | 0x1),
              platform::kMmNoError);
    EXPECT_EQ(device, WaveOutHandle{77});
    EXPECT_TRUE(window_.Take().empty());
}

TEST_F(WaveOutputTest, WithoutADeviceOpenAnswersThatThereIsNone) {
    audio::SilentOutput none;
    audio::NativeWaveOutput waveOut(none);
    WaveOutHandle device{};
    EXPECT_EQ(waveOut.Open(device, platform::kWaveMapper, PcmFormatRecord(2, 44100, 16), window_.Handle(), 0,
                           platform::kCallbackWindow),
              platform::kMmBadDeviceId);
    EXPECT_TRUE(window_.Take().empty());
}

TEST_F(WaveOutputTest, ErrorTextsAreWindowsOwn) {
    const std::pair<std::uint32_t, const char*> texts[] = {
        {platform::kMmNoError, "The specified command was carried out."},
        {platform::kMmBadDeviceId, "A device ID has been used that is out of range for your system."},
        {platform::kMmInvalidHandle, "The specified device handle is invalid."},
        {platform::kMmInvalidParameter, "An invalid parameter was passed to a system function."},
        {platform::kMmInvalidFlag, "An invalid flag was passed to a system function."},
        {platform::kWaveBadFormat, "The specified format is not supported or cannot be translated. Use the "
                                   "Capabilities function to determine the supported formats."},
        {platform::kWaveStillPlaying, "Cannot perform this operation while media data is still playing. Reset "
                                      "the device, or wait until the data is finished playing."},
        {platform::kWaveUnprepared, "The wave header was not prepared. Use the Prepare function to prepare the "
                                    "header, and then try again."},
    };
    for (const auto& [code, text] : texts) {
        char buffer[256];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(waveOut_.GetErrorText(code, buffer, sizeof buffer), platform::kMmNoError) << code;
        EXPECT_STREQ(buffer, text) << code;
    }
    char small[5];
    EXPECT_EQ(waveOut_.GetErrorText(platform::kWaveBadFormat, small, sizeof small), platform::kMmNoError);
    EXPECT_STREQ(small, "The ");
    char buffer[256] = "x";
    EXPECT_EQ(waveOut_.GetErrorText(12345, buffer, sizeof buffer), platform::kMmBadErrorNumber);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(waveOut_.GetErrorText(platform::kMmNoError, buffer, 0), platform::kMmInvalidParameter);
    EXPECT_EQ(waveOut_.GetErrorText(platform::kMmNoError, nullptr, 256), platform::kMmInvalidParameter);
}

}  // namespace
}  // namespace doz::test
