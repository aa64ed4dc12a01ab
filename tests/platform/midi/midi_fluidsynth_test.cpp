// The engine with the real synthesizer: FluidSynth and Debian's General
// MIDI SoundFont.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/mm_result.h"
#include "platform/posix/midi/fluid_synth.h"
#include "platform/posix/midi/midi_stream_engine.h"
#include "support/hand_pulled_sound_output.h"
#include "support/midi_notice_log.h"
#include "support/midi_stream_buffers.h"

#if defined(__SANITIZE_THREAD__)
#define DOZ_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DOZ_UNDER_TSAN 1
#endif
#endif

namespace doz::test {
namespace {

using platform::posix::midi::FluidSynth;
using platform::posix::midi::MidiStreamEngine;

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr std::size_t kFrames = 44100;

// A chord on a piano and a string pad, with a SysEx (GM on) first.
std::vector<std::byte> Chord() {
    return StreamBufferBuilder()
        .Long(0, 0x80, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .Short(0, 0xC1, 48)
        .Short(0, 0x90, 60, 100)
        .Short(7, 0x90, 64, 90)
        .Short(5, 0x91, 67, 80)
        .Short(40, 0x80, 60, 0)
        .Short(0, 0x80, 64, 0)
        .Short(20, 0x81, 67, 0)
        .Bytes();
}

// Plays Chord() through a new engine over FluidSynth, pulling `piece`
// frames at a time: the mix.
std::vector<float> RenderThroughEngine(std::size_t piece) {
    HandPulledSoundOutput output(true, 44100, kSoundFont);
    MidiNoticeLog notices;
    OwnedHeader header(Chord());
    MidiStreamEngine engine(output, FluidSynth::Create);
    platform::MidiStreamHandle stream{};
    std::uint32_t device = platform::kMidiMapper;
    EXPECT_EQ(engine.Open(stream, device, &MidiNoticeLog::Routine, notices.Instance()), platform::kMmNoError);
    EXPECT_EQ(engine.SetProperty(stream, platform::kMidiPropertySet | platform::kMidiPropertyTimeDivision, 96),
              platform::kMmNoError);
    EXPECT_EQ(engine.PrepareHeader(stream, &header.header, 64), platform::kMmNoError);
    EXPECT_EQ(engine.Out(stream, &header.header, 64), platform::kMmNoError);
    engine.Restart(stream);
    std::vector<float> mix;
    while (mix.size() < kFrames * 2) {
        const auto part = output.Pull(std::min(piece, kFrames - mix.size() / 2));
        mix.insert(mix.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(notices.WaitFor(platform::kMidiOutDoneMessage, 1));
    EXPECT_EQ(engine.Close(stream), platform::kMmNoError);
    return mix;
}

// A fresh FluidSynth given one note at `frame`: `frames` frames of it.
std::vector<float> RenderNoteAt(std::size_t frame, std::size_t frames) {
    const auto synth = FluidSynth::Create(44100, kSoundFont);
    synth->Reset();
    std::vector<float> mix(frames * 2, 0.0f);
    synth->Render(std::span(mix).first(frame * 2));
    const std::uint8_t noteOn[] = {0x90, 60, 127};
    synth->ShortMessage(noteOn);
    synth->Render(std::span(mix).subspan(frame * 2));
    return mix;
}

class MidiFluidSynthTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef DOZ_UNDER_TSAN
        // FluidSynth runs OpenMP worker threads of its own, which
        // ThreadSanitizer cannot follow; the engine's threads are tested
        // under it with the recording synthesizer.
        GTEST_SKIP() << "FluidSynth's OpenMP threads are not instrumented for ThreadSanitizer";
#endif
        ASSERT_TRUE(std::filesystem::exists(kSoundFont)) << "install fluid-soundfont-gm (scripts/install-deps.sh)";
    }
};

TEST_F(MidiFluidSynthTest, RendersSoundThatIsTheSameWhateverThePieceSize) {
    const auto whole = RenderThroughEngine(4096);
    float peak = 0;
    for (const float sample : whole) peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.01f);
    // The first note starts at frame 0: the first block already sounds.
    float early = 0;
    for (std::size_t i = 0; i < 1024; ++i) early = std::max(early, std::abs(whole[i]));
    EXPECT_GT(early, 0.0f);
    // The events fall on the same frames however the output pulls: the
    // same samples, bit for bit.
    EXPECT_EQ(RenderThroughEngine(4096), whole);
    EXPECT_EQ(RenderThroughEngine(333), whole);
}

// FluidSynth starts a message at the edge of its next 64-frame block; the
// engine hands each one over so that the nearest edge is the one.
TEST_F(MidiFluidSynthTest, ANoteSoundsFromTheBlockEdgeNearestItsFrame) {
    struct Case {
        std::uint32_t frame;
        std::size_t edge;
    };
    // Half a block early at most (480: a tie goes early).
    for (const Case& c : {Case{441, 448}, Case{470, 448}, Case{480, 448}, Case{481, 512}, Case{20, 0}}) {
        SCOPED_TRACE(c.frame);
        HandPulledSoundOutput output(true, 44100, kSoundFont);
        OwnedHeader header(StreamBufferBuilder().Short(c.frame, 0x90, 60, 127).Bytes());
        MidiStreamEngine engine(output, FluidSynth::Create);
        platform::MidiStreamHandle stream{};
        std::uint32_t device = platform::kMidiMapper;
        ASSERT_EQ(engine.Open(stream, device, nullptr, 0), platform::kMmNoError);
        // 441 ticks per quarter note of 10 ms: a tick is one frame.
        engine.SetProperty(stream, platform::kMidiPropertyTimeDivision, 441);
        engine.SetProperty(stream, platform::kMidiPropertyTempo, 10000);
        engine.PrepareHeader(stream, &header.header, 64);
        engine.Out(stream, &header.header, 64);
        engine.Restart(stream);
        std::vector<float> mix;
        for (int i = 0; i < 8; ++i) {
            const auto part = output.Pull(100);
            mix.insert(mix.end(), part.begin(), part.end());
        }
        EXPECT_EQ(mix, RenderNoteAt(c.edge, mix.size() / 2));
        // The recorder hears of the note at its own frame.
        const auto noted = output.Noted();
        ASSERT_EQ(noted.size(), 1u);
        EXPECT_EQ(noted[0].frame, c.frame);
        engine.Stop(stream);
        engine.Close(stream);
    }
}

TEST_F(MidiFluidSynthTest, AMissingSoundFontAnswersAsNoDevice) {
    HandPulledSoundOutput output(true, 44100, "/nonexistent/none.sf2");
    MidiStreamEngine engine(output, FluidSynth::Create);
    platform::MidiStreamHandle stream{};
    std::uint32_t device = platform::kMidiMapper;
    EXPECT_EQ(engine.Open(stream, device, nullptr, 0), platform::posix::midi::kMidiInvalidSetup);
}

}  // namespace
}  // namespace doz::test
