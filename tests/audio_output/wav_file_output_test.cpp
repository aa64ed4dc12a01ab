// The WAV file output: a valid RIFF file equal to what was mixed, appearing
// under its name only when complete; and, rendering on its own thread, a
// sound written block by block by a host lands in it without a gap.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <optional>

#include "audio_output/wave_test_support.h"
#include "platform/mm_result.h"
#include "platform/posix/audio/native_wave_output.h"
#include "platform/posix/audio/pcm_format.h"
#include "platform/posix/audio/wav_file_output.h"
#include "platform/posix/window/window_manager.h"
#include "support/audio/test_sources.h"
#include "support/temp_dir.h"

namespace doz::test {
namespace {

namespace audio = platform::posix::audio;
namespace fs = std::filesystem;

struct WavContents {
    int channels = 0;
    int rate = 0;
    std::vector<short> samples;
};

// Read with libsndfile, independently of the writer.
WavContents ReadWav(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    WavContents contents;
    if (file == nullptr) return contents;
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    contents.channels = info.channels;
    contents.rate = info.samplerate;
    contents.samples.resize(std::size_t(info.frames * info.channels));
    EXPECT_EQ(sf_read_short(file, contents.samples.data(), sf_count_t(contents.samples.size())),
              sf_count_t(contents.samples.size()));
    sf_close(file);
    return contents;
}

std::vector<fs::path> Listing(const fs::path& folder) {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

TEST(WavFileOutputTest, TheFileHoldsWhatWasMixedAndAppearsOnlyWhenFinished) {
    TempDir dir;
    const fs::path path = dir.Path() / "out.wav";
    auto output = audio::WavFileOutput::Create(path.string(), 22050, false);
    ASSERT_NE(output, nullptr);
    // Steps of one 16-bit unit, from -1000: every frame exact and different.
    output->Attach(std::make_shared<RampSource>(-1000.0f / 32768.0f, 1.0f / 32768.0f));
    output->Pump(2500);
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(output->Finish());
    EXPECT_EQ(Listing(dir.Path()), std::vector<fs::path>{"out.wav"});

    const WavContents wav = ReadWav(path);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 22050);
    ASSERT_EQ(wav.samples.size(), 5000u);
    for (int frame = 0; frame < 2500; ++frame) {
        EXPECT_EQ(wav.samples[2 * frame], -1000 + frame);
        EXPECT_EQ(wav.samples[2 * frame + 1], 1000 - frame);
    }
    // The header as written: 44 bytes, sizes filled in.
    const auto bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 44u + 10000u);
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
               std::uint32_t(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(u32(4), 36u + 10000u);
    EXPECT_EQ(u32(40), 10000u);
    EXPECT_FALSE(output->HasDevice());
}

TEST(WavFileOutputTest, LoudMixesAreClippedAtFullScale) {
    TempDir dir;
    const fs::path path = dir.Path() / "loud.wav";
    auto output = audio::WavFileOutput::Create(path.string(), 44100, false);
    ASSERT_NE(output, nullptr);
    output->Attach(std::make_shared<RampSource>(0.75f, 0.0f));
    output->Attach(std::make_shared<RampSource>(0.75f, 0.0f));
    output->Pump(4);
    ASSERT_TRUE(output->Finish());
    EXPECT_EQ(ReadWav(path).samples, (std::vector<short>{32767, -32768, 32767, -32768, 32767, -32768, 32767, -32768}));
}

TEST(WavFileOutputTest, ANameThatIsNoFileOrAMissingFolderIsRefusedAndAbandoningLeavesNothing) {
    TempDir dir;
    fs::create_directory(dir.Path() / "folder");
    EXPECT_EQ(audio::WavFileOutput::Create((dir.Path() / "folder").string(), 44100, false), nullptr);
    EXPECT_EQ(audio::WavFileOutput::Create((dir.Path() / "missing" / "a.wav").string(), 44100, false), nullptr);
    EXPECT_EQ(audio::WavFileOutput::Create("/dev/null", 44100, false), nullptr);

    auto output = audio::WavFileOutput::Create((dir.Path() / "a.wav").string(), 44100, true);
    ASSERT_NE(output, nullptr);
    output->Abandon();
    EXPECT_EQ(Listing(dir.Path()), std::vector<fs::path>{"folder"});
}

// Plays `sound` as the wave player does: `blockLimit` blocks of `blockSize`
// bytes queued, each refilled when its notice comes, on the thread that owns
// the window; returns once every block came back and the device is closed.
void PlayLikeThePlayer(platform::WaveOutput& waveOut, std::span<const std::byte> format,
                       std::span<const std::byte> sound, std::size_t blockSize, int blockLimit) {
    NoticeWindow window;
    constexpr auto kSize = std::uint32_t(sizeof(platform::WaveHeader));
    std::size_t cursor = 0;
    const auto refill = [&](Block& block) {
        const std::size_t length = std::min(blockSize, sound.size() - cursor);
        std::copy_n(sound.begin() + std::ptrdiff_t(cursor), length, block.data.begin());
        block.header.bufferLength = block.header.bytesRecorded = std::uint32_t(length);
        block.header.flags = 0;
        cursor += length;
    };
    platform::WaveOutHandle device{};
    ASSERT_EQ(waveOut.Open(device, platform::kWaveMapper, format, window.Handle(), 0, platform::kCallbackWindow),
              platform::kMmNoError);
    waveOut.Pause(device);
    std::vector<std::unique_ptr<Block>> blocks;
    for (int i = 0; i < blockLimit && cursor < sound.size(); ++i) {
        blocks.push_back(std::make_unique<Block>(std::vector<std::byte>(blockSize)));
        refill(*blocks.back());
        ASSERT_EQ(waveOut.PrepareHeader(device, &blocks.back()->header, kSize), platform::kMmNoError);
        ASSERT_EQ(waveOut.Write(device, &blocks.back()->header, kSize), platform::kMmNoError);
    }
    waveOut.Restart(device);
    std::size_t outstanding = blocks.size();
    while (outstanding > 0) {
        platform::posix::WindowManager::Instance().WaitMessage();
        for (const Notice& notice : window.Take()) {
            if (notice.message != platform::kWaveOutDoneMessage) continue;
            auto* header = reinterpret_cast<platform::WaveHeader*>(notice.lParam);
            ASSERT_NE(header->flags & platform::kWaveHeaderDone, 0u);
            ASSERT_EQ(waveOut.UnprepareHeader(device, header, kSize), platform::kMmNoError);
            if (cursor == sound.size()) {
                --outstanding;
                continue;
            }
            const auto block = std::find_if(blocks.begin(), blocks.end(),
                                            [&](const auto& b) { return &b->header == header; });
            ASSERT_NE(block, blocks.end());
            refill(**block);
            ASSERT_EQ(waveOut.PrepareHeader(device, header, kSize), platform::kMmNoError);
            ASSERT_EQ(waveOut.Write(device, header, kSize), platform::kMmNoError);
        }
    }
    ASSERT_EQ(waveOut.Close(device), platform::kMmNoError);
}

TEST(WavFileOutputTest, RenderingWaitsForTheHostSoABlockByBlockSoundHasNoGap) {
    TempDir dir;
    const fs::path path = dir.Path() / "sound.wav";
    auto output = audio::WavFileOutput::Create(path.string(), 44100, true);
    ASSERT_NE(output, nullptr);
    audio::NativeWaveOutput waveOut(*output);
    std::vector<std::byte> sound;
    for (int i = 0; i < 30000; ++i) {  // 15000 stereo frames
        const auto value = std::uint16_t(i * 7919);
        sound.push_back(std::byte(value & 0xFF));
        sound.push_back(std::byte(value >> 8));
    }
    PlayLikeThePlayer(waveOut, PcmFormatRecord(2, 44100, 16), sound, 4096, 2);
    ASSERT_TRUE(output->Finish());

    const WavContents wav = ReadWav(path);
    ASSERT_EQ(wav.samples.size() * 2, sound.size());
    EXPECT_EQ(std::memcmp(wav.samples.data(), sound.data(), sound.size()), 0);
}

TEST(WavFileOutputTest, ADeviceItsHostStoppedFeedingHoldsRenderingBackOnlyForAWhile) {
    TempDir dir;
    auto output = audio::WavFileOutput::Create((dir.Path() / "stall.wav").string(), 44100, true);
    ASSERT_NE(output, nullptr);
    audio::NativeWaveOutput waveOut(*output);
    NoticeWindow window;
    platform::WaveOutHandle device{};
    ASSERT_EQ(waveOut.Open(device, platform::kWaveMapper, PcmFormatRecord(2, 44100, 16), window.Handle(), 0,
                           platform::kCallbackWindow),
              platform::kMmNoError);
    output->Attach(std::make_shared<RampSource>(0.0f, 0.0f));
    // Nothing is ever written: after the grace the output goes on, at real-time pace.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output->FramesRendered() < 2 * audio::kRenderChunkFrames && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(output->FramesRendered(), 2 * audio::kRenderChunkFrames);
    EXPECT_EQ(waveOut.Close(device), platform::kMmNoError);
    EXPECT_TRUE(output->Finish());
}

// The chunks of a RIFF WAVE file, walked as any reader would.
struct WaveFileParts {
    std::vector<std::byte> format;
    std::vector<std::byte> data;
};

std::optional<WaveFileParts> SplitWaveFile(const std::vector<std::byte>& file) {
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 | std::uint32_t(file[at + 2]) << 16 |
               std::uint32_t(file[at + 3]) << 24;
    };
    const auto tag = [&](std::size_t at, const char* name) { return std::memcmp(&file[at], name, 4) == 0; };
    if (file.size() < 12 || !tag(0, "RIFF") || !tag(8, "WAVE")) return std::nullopt;
    WaveFileParts parts;
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::size_t size = u32(at + 4);
        if (at + 8 + size > file.size()) return std::nullopt;
        const auto body = file.begin() + std::ptrdiff_t(at + 8);
        if (tag(at, "fmt ")) parts.format.assign(body, body + std::ptrdiff_t(size));
        if (tag(at, "data")) parts.data.assign(body, body + std::ptrdiff_t(size));
        at += 8 + size + (size & 1);
    }
    if (parts.format.size() < 16) return std::nullopt;
    return parts;
}

// The sounds Debian's alsa-utils installs (48 kHz, 16-bit mono), played
// through waveOut into a WAV file at their own rate: each channel of the
// file holds exactly the sound's data chunk.
TEST(WavFileOutputTest, RealSoundsLandInTheFileSampleForSample) {
    const fs::path folder = "/usr/share/sounds/alsa";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "alsa-utils' sounds are not installed";
    int played = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".wav") continue;
        const auto parts = SplitWaveFile(ReadFileBytes(entry.path()));
        ASSERT_TRUE(parts) << entry.path();
        const auto pcm = audio::ReadPcmFormat(parts->format);
        ASSERT_TRUE(pcm) << entry.path();
        ASSERT_EQ(pcm->bitsPerSample, 16) << entry.path();
        ASSERT_EQ(pcm->channels, 1) << entry.path();

        TempDir dir;
        const fs::path path = dir.Path() / "played.wav";
        auto output = audio::WavFileOutput::Create(path.string(), pcm->sampleRate, true);
        ASSERT_NE(output, nullptr);
        audio::NativeWaveOutput waveOut(*output);
        PlayLikeThePlayer(waveOut, parts->format, parts->data, 4096, 2);
        ASSERT_TRUE(output->Finish());

        const WavContents wav = ReadWav(path);
        EXPECT_EQ(wav.rate, int(pcm->sampleRate));
        ASSERT_EQ(wav.samples.size(), parts->data.size()) << entry.path();  // 2 channels of 2 bytes a frame
        std::vector<std::byte> left(parts->data.size());
        for (std::size_t frame = 0; frame < wav.samples.size() / 2; ++frame) {
            EXPECT_EQ(wav.samples[2 * frame], wav.samples[2 * frame + 1]);
            std::memcpy(&left[2 * frame], &wav.samples[2 * frame], 2);
        }
        EXPECT_TRUE(left == parts->data) << entry.path();
        ++played;
    }
    EXPECT_GT(played, 0);
}

}  // namespace
}  // namespace doz::test
