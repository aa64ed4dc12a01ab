// The mixer: sums its sources, and keeps Detach's promise while its output's
// thread pulls.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/posix/audio/memory_recorder.h"
#include "platform/posix/audio/mixer.h"
#include "platform/posix/audio/wave_voice.h"
#include "support/audio/discarding_output.h"
#include "support/audio/test_sources.h"

namespace doz::test {
namespace {

namespace audio = platform::posix::audio;

TEST(MixerTest, EverySourceIsPulledAndSummed) {
    audio::Mixer mixer;
    auto up = std::make_shared<RampSource>(0.0f, 0.125f);
    auto down = std::make_shared<RampSource>(0.5f, -0.25f);
    EXPECT_TRUE(mixer.Attach(up));
    EXPECT_TRUE(mixer.Attach(down));
    EXPECT_FALSE(mixer.Attach(up));  // once only
    EXPECT_FALSE(mixer.Attach(nullptr));
    std::vector<float> mix(8, 9.0f);  // whatever was there goes
    mixer.Mix(mix, 44100);
    EXPECT_EQ(mix, (std::vector<float>{0.5f, -0.5f, 0.375f, -0.375f, 0.25f, -0.25f, 0.125f, -0.125f}));
    mixer.Detach(*down);
    mixer.Mix(mix, 44100);
    EXPECT_EQ(mix, (std::vector<float>{0.5f, -0.5f, 0.625f, -0.625f, 0.75f, -0.75f, 0.875f, -0.875f}));
    mixer.Detach(*up);
    EXPECT_TRUE(mixer.Empty());
}

// Detaches itself, or attaches another source, from inside its own pull.
class ChangingSource final : public audio::PcmSource {
public:
    ChangingSource(audio::Mixer& mixer, std::shared_ptr<audio::PcmSource> other)
        : mixer_(mixer), other_(std::move(other)) {}
    void MixInto(std::span<float> mix, std::uint32_t) override {
        ++pulls;
        mix[0] += 1.0f;
        if (other_) mixer_.Attach(std::exchange(other_, nullptr));
        mixer_.Detach(*this);
    }
    int pulls = 0;

private:
    audio::Mixer& mixer_;
    std::shared_ptr<audio::PcmSource> other_;
};

TEST(MixerTest, ASourceMayAttachAndDetachFromInsideItsPull) {
    audio::Mixer mixer;
    auto later = std::make_shared<RampSource>(0.5f, 0.0f);
    auto changing = std::make_shared<ChangingSource>(mixer, later);
    mixer.Attach(changing);
    std::vector<float> mix(2);
    mixer.Mix(mix, 44100);
    EXPECT_EQ(mix, (std::vector<float>{1.5f, -0.5f}));  // the new source plays in the same pull
    mixer.Mix(mix, 44100);
    EXPECT_EQ(mix, (std::vector<float>{0.5f, -0.5f}));
    EXPECT_EQ(changing->pulls, 1);
}

TEST(MixerTest, OnceDetachReturnsTheOutputsThreadNeverEntersTheSourceAgain) {
    DiscardingOutput output(true);
    auto steady = std::make_shared<ProbeSource>();  // keeps the thread pulling
    ASSERT_TRUE(output.Attach(steady));
    for (int round = 0; round < 200; ++round) {
        auto probe = std::make_shared<ProbeSource>();
        ASSERT_TRUE(output.Attach(probe));
        while (probe->pulls.load() == 0) std::this_thread::yield();
        output.Detach(*probe);
        probe->detached.store(true);
        EXPECT_FALSE(probe->inside.load());
        const int before = steady->pulls.load();
        while (steady->pulls.load() < before + 2) std::this_thread::yield();
        EXPECT_FALSE(probe->enteredAfterDetach.load()) << round;
    }
    output.Detach(*steady);
}

TEST(MixerTest, ARecorderKeepsWhatItPulledAndTheMidiMessagesNoted) {
    audio::MemoryRecorder recorder(22050, false);
    auto ramp = std::make_shared<RampSource>(0.0f, 0.5f);
    recorder.Attach(ramp);
    recorder.Pump(3);
    const std::uint8_t noteOn[] = {0x90, 60, 100};
    recorder.NoteMidi(2, noteOn);
    EXPECT_EQ(recorder.Samples(), (std::vector<float>{0.0f, -0.0f, 0.5f, -0.5f, 1.0f, -1.0f}));
    EXPECT_EQ(recorder.Midi(), (std::vector<audio::RecordedMidi>{{2, {0x90, 60, 100}}}));
    EXPECT_EQ(recorder.FramesRendered(), 3u);
    EXPECT_TRUE(recorder.Finish());
    EXPECT_FALSE(recorder.HasDevice());
    EXPECT_FALSE(recorder.Attach(std::make_shared<RampSource>(0.0f, 0.0f)));
}

TEST(MixerTest, AWaveVoiceTellsARenderingOutputHowFarItMayRunAhead) {
    int wakes = 0;
    audio::Mixer mixer([&wakes] { ++wakes; });
    auto voice = std::make_shared<audio::WaveVoice>(audio::PcmFormat{1, 22050, 16, 2},
                                                    [](platform::WaveHeader*) {});
    mixer.Attach(voice);
    EXPECT_EQ(mixer.FramesReady(44100), 0u);  // open, nothing written: the host owes data
    std::vector<std::byte> data(200);         // 100 frames
    platform::WaveHeader header;
    header.data = data.data();
    header.bufferLength = 200;
    voice->Write(&header);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(mixer.FramesReady(44100), 200u);
    EXPECT_EQ(mixer.FramesReady(22050), 100u);
    voice->Pause();
    EXPECT_EQ(mixer.FramesReady(44100), 0u);
    voice->Restart();
    std::vector<float> mix(2 * 51);
    mixer.Mix(mix, 44100);
    EXPECT_EQ(mixer.FramesReady(44100), 149u);
    // A source that is not paced does not hold the output back.
    audio::Mixer plain;
    plain.Attach(std::make_shared<RampSource>(0.0f, 0.0f));
    EXPECT_EQ(plain.FramesReady(44100), audio::kUnlimitedFrames);
    voice->Reset();
}

}  // namespace
}  // namespace doz::test
