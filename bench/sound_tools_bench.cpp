// What `vuv2 render` and `vuv2 play` cost:
// - a whole piece (68 s of openttd-openmsx music) rendered as render does it:
//   the MIDI player queues its records, the stream engine plays them through
//   FluidSynth, the output is pulled by hand in pieces of 1,024 frames with
//   the completion routine's refills handled after each, and the mix becomes
//   16-bit samples; against FluidSynth fed the same messages at the same
//   frames by hand and converted the same way;
// - WaveWait while a long sound plays on a real-time device (SDL's dummy
//   driver, which paces like a sound card): processor time of the waiting
//   thread over the time it waits.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "archive/element_source.h"
#include "fluid_synth_by_hand.h"
#include "one_element_source.h"
#include "audio/midi_player.h"
#include "audio/wave_player.h"
#include "midi_convert/mds_writer.h"
#include "midi_convert/smf_reader.h"
#include "platform/posix/audio/device_output.h"
#include "platform/posix/audio/native_wave_output.h"
#include "platform/posix/audio/pcm16.h"
#include "platform/posix/audio/rendered_output.h"
#include "platform/posix/midi/fluid_synth.h"
#include "platform/posix/midi/midi_stream_engine.h"
#include "platform/threading.h"
#include "platform/windowing.h"
#include "wnd/application.h"

namespace doz::bench {
namespace {

namespace audio = platform::posix::audio;

constexpr const char* kPiece = "/usr/share/games/openttd/baseset/openmsx/coconut_run2.mid";
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr std::uint32_t kRate = 44100;
constexpr std::uint64_t kPull = audio::kRenderChunkFrames;

// The render command's output without the file: pulled by hand, the mix
// turned into 16-bit samples.
class SixteenBitOutput final : public audio::RenderedOutput {
public:
    SixteenBitOutput() : RenderedOutput(kRate) { SetSoundFontPath(kSoundFont); }
    ~SixteenBitOutput() override { StopRendering(); }
    bool Finish() override {
        StopRendering();
        return true;
    }

private:
    void Consume(std::span<const float> samples) override {
        pcm_.resize(samples.size());
        std::transform(samples.begin(), samples.end(), pcm_.begin(), audio::ToPcm16);
        benchmark::DoNotOptimize(pcm_.data());
    }
    std::vector<std::int16_t> pcm_;
};

struct Piece {
    std::vector<std::byte> mds;
    std::vector<DueMessage> messages;
    std::uint64_t endFrame = 0;  // the end of the piece
};

const Piece& ThePiece() {
    static const Piece piece = [] {
        Piece p;
        std::ifstream in(kPiece, std::ios::binary);
        const std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::byte> file(chars.size());
        std::transform(chars.begin(), chars.end(), file.begin(), [](char c) { return std::byte(c); });
        if (file.empty()) return p;
        const midi::StandardMidiFile smf = midi::ReadStandardMidiFile(file);
        p.mds = midi::BuildMds(smf.timeline, 4096).bytes;
        unsigned __int128 elapsed = 0;
        std::uint64_t last = 0;
        std::uint32_t tempo = 500000;
        const unsigned __int128 denominator = (unsigned __int128)smf.timeline.division * 1000000;
        for (const midi::TimedEvent& event : smf.timeline.events) {
            elapsed += (unsigned __int128)(event.tick - last) * tempo;
            last = event.tick;
            if (event.kind == midi::EventKind::kTempo) tempo = event.value;
            if (event.kind != midi::EventKind::kShort) continue;
            const auto frame = std::uint64_t((2 * elapsed * kRate + denominator) / (2 * denominator));
            p.messages.push_back({frame, {std::uint8_t(event.value), std::uint8_t(event.value >> 8),
                                          std::uint8_t(event.value >> 16)}});
        }
        elapsed += (unsigned __int128)(smf.timeline.endTick - last) * tempo;
        p.endFrame = std::uint64_t((2 * elapsed * kRate + denominator) / (2 * denominator));
        return p;
    }();
    return piece;
}

void BM_RenderPieceThroughPlayer(benchmark::State& state) {
    const Piece& piece = ThePiece();
    if (piece.mds.empty()) {
        state.SkipWithError("openttd-openmsx is missing");
        return;
    }
    SixteenBitOutput output;
    platform::posix::midi::MidiStreamEngine engine(output, platform::posix::midi::FluidSynth::Create);
    OneElementSource source(piece.mds);
    doz::audio::CMidiPlayer player(source, 512, doz::audio::MidiServices{platform::DefaultThreading(), engine});
    player.Load("PIECE");
    // The SoundFont loads at the first start, outside the measured loop, as
    // the baseline's does.
    player.Play(0);
    player.Stop();
    if (player.IsEnabled() == 0) {
        state.SkipWithError("no synthesizer");
        return;
    }
    std::uint64_t rendered = 0;
    for (auto _ : state) {
        const std::uint64_t before = output.FramesRendered();
        player.Play(0);
        while (player.IsPlaying() != 0) {
            output.Pump(kPull);
            engine.DrainNotices();
        }
        rendered = output.FramesRendered() - before;
    }
    state.counters["seconds_of_music"] = double(rendered) / kRate;
}
BENCHMARK(BM_RenderPieceThroughPlayer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderPieceFluidSynthDirect(benchmark::State& state) {
    const Piece& piece = ThePiece();
    if (piece.mds.empty()) {
        state.SkipWithError("openttd-openmsx is missing");
        return;
    }
    // As many frames as the library renders: the piece, up to the end of
    // the pull it ends in.
    const std::uint64_t frames = (piece.endFrame / kPull + 1) * kPull;
    state.counters["seconds_of_music"] = double(frames) / kRate;
    FluidSynthByHand synth(kRate, kSoundFont);
    std::vector<float> mix(kPull * 2);
    std::vector<std::int16_t> pcm(kPull * 2);
    for (auto _ : state) {
        synth.Rewind();
        for (std::uint64_t done = 0; done < frames; done += kPull) {
            std::fill(mix.begin(), mix.end(), 0.0f);
            synth.Render(mix, done, piece.messages);
            std::transform(mix.begin(), mix.end(), pcm.begin(), audio::ToPcm16);
            benchmark::DoNotOptimize(pcm.data());
        }
    }
}
BENCHMARK(BM_RenderPieceFluidSynthDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 16-bit stereo RIFF WAVE element of `seconds` of a quiet tone.
std::vector<std::byte> ToneElement(double seconds) {
    const auto frames = std::uint32_t(seconds * kRate);
    const std::uint32_t dataBytes = frames * 4;
    std::vector<std::byte> bytes;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::byte(v >> (8 * i)));
    };
    const auto put16 = [&](std::uint16_t v) {
        bytes.push_back(std::byte(v));
        bytes.push_back(std::byte(v >> 8));
    };
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) bytes.push_back(std::byte(t[i]));
    };
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(2);
    put32(kRate);
    put32(kRate * 4);
    put16(4);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto sample = std::int16_t(1000 * std::sin(2 * 3.14159265 * 440 * i / kRate));
        put16(std::uint16_t(sample));
        put16(std::uint16_t(sample));
    }
    return bytes;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void BM_WaveWaitOnDevice(benchmark::State& state) {
    // SDL's dummy driver takes the samples at the device's pace and plays
    // them nowhere.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    audio::DeviceOutput device(kRate);
    audio::NativeWaveOutput waveOut(device);
    wnd::Application application(platform::DefaultWindowing(), platform::DefaultThreading());
    OneElementSource source(ToneElement(2.0));
    doz::audio::CWavePlayer player(source, 16384, 4,
                                   doz::audio::WaveServices{application.Windowing(), application.Threading(),
                                                            waveOut, application});
    player.Create();
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        player.Play("TONE");
        if (player.IsEnabled() == 0) {
            state.SkipWithError("no sound device (SDL dummy driver)");
            break;
        }
        const double cpuBefore = ThreadCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        player.Wait();
        cpu += ThreadCpuSeconds() - cpuBefore;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    }
    player.Stop();
    device.Finish();
    state.counters["wait_cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
}
BENCHMARK(BM_WaveWaitOnDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace doz::bench
