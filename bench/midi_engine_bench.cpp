// Rendering a piece through the native MIDI stream engine (its MDS records
// queued as stream buffers, pulled as a sound output pulls), against
// FluidSynth fed the same events at the same frames by hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fluid_synth_by_hand.h"
#include "midi_convert/mds_writer.h"
#include "midi_convert/short_message.h"
#include "midi_convert/smf_reader.h"
#include "platform/mm_result.h"
#include "platform/posix/midi/fluid_synth.h"
#include "platform/posix/midi/midi_stream_engine.h"

namespace doz::bench {
namespace {

using namespace doz::platform;

constexpr const char* kPiece = "/usr/share/games/openttd/baseset/openmsx/coconut_run2.mid";
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kFrames = kRate * 20;  // the first 20 seconds
constexpr std::size_t kPull = 512;

struct Piece {
    std::vector<char> file;
    std::vector<std::vector<std::byte>> records;
    std::uint32_t division = 0;
    std::vector<DueMessage> messages;  // within kFrames
};

const Piece& ThePiece() {
    static const Piece piece = [] {
        Piece p;
        std::ifstream in(kPiece, std::ios::binary);
        p.file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const midi::StandardMidiFile smf = midi::ReadStandardMidiFile(
            std::span(reinterpret_cast<const std::byte*>(p.file.data()), p.file.size()));
        p.division = smf.timeline.division;
        const midi::MdsImage image = midi::BuildMds(smf.timeline, 4096);
        // The records: tick, byte count and events, after the two chunk heads.
        const auto& bytes = image.bytes;
        auto word = [&](std::size_t at) {
            return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
                   std::uint32_t(bytes[at + 3]) << 24;
        };
        std::size_t at = 20 + word(16) + 12;
        for (std::uint32_t i = 0; i < image.records; ++i) {
            const std::uint32_t size = word(at + 4);
            p.records.emplace_back(bytes.begin() + std::ptrdiff_t(at + 8), bytes.begin() + std::ptrdiff_t(at + 8 + size));
            at += 8 + size;
        }
        // The frames of the short messages, for the hand-fed baseline.
        unsigned __int128 elapsed = 0;
        std::uint64_t last = 0;
        std::uint32_t tempo = 500000;
        for (const midi::TimedEvent& event : smf.timeline.events) {
            elapsed += (unsigned __int128)(event.tick - last) * tempo;
            last = event.tick;
            if (event.kind == midi::EventKind::kTempo) tempo = event.value;
            if (event.kind != midi::EventKind::kShort) continue;
            const unsigned __int128 denominator = (unsigned __int128)p.division * 1000000;
            const auto frame = std::uint64_t((2 * elapsed * kRate + denominator) / (2 * denominator));
            if (frame >= kFrames) break;
            p.messages.push_back({frame, {std::uint8_t(event.value), std::uint8_t(event.value >> 8),
                                          std::uint8_t(event.value >> 16)}});
        }
        return p;
    }();
    return piece;
}

class PulledOutput final : public posix::audio::SoundOutput {
public:
    bool HasDevice() const override { return true; }
    std::uint32_t SampleRate() const override { return kRate; }
    std::string SoundFontPath() const override { return kSoundFont; }
    bool Attach(std::shared_ptr<posix::audio::PcmSource> source) override {
        source_ = std::move(source);
        return true;
    }
    void Detach(const posix::audio::PcmSource&) override { source_.reset(); }
    void Pull(std::span<float> mix) {
        std::fill(mix.begin(), mix.end(), 0.0f);
        source_->MixInto(mix, kRate);
    }

private:
    std::shared_ptr<posix::audio::PcmSource> source_;
};

void BM_MidiRenderThroughEngine(benchmark::State& state) {
    const Piece& piece = ThePiece();
    PulledOutput output;
    posix::midi::MidiStreamEngine engine(output, posix::midi::FluidSynth::Create);
    std::vector<float> mix(kPull * 2);
    {
        // The engine keeps its synthesizer from one stream to the next: the
        // SoundFont loads here, outside the measured loop, as the
        // baseline's does.
        MidiStreamHandle stream{};
        std::uint32_t device = kMidiMapper;
        if (engine.Open(stream, device, nullptr, 0) != kMmNoError) {
            state.SkipWithError("no synthesizer");
            return;
        }
        engine.Close(stream);
    }
    for (auto _ : state) {
        std::vector<MidiHeader> headers(piece.records.size());
        std::vector<std::vector<std::byte>> blocks = piece.records;
        MidiStreamHandle stream{};
        std::uint32_t device = kMidiMapper;
        if (engine.Open(stream, device, nullptr, 0) != kMmNoError) {
            state.SkipWithError("no synthesizer");
            return;
        }
        engine.SetProperty(stream, kMidiPropertySet | kMidiPropertyTimeDivision, piece.division);
        for (std::size_t i = 0; i < headers.size(); ++i) {
            headers[i].data = blocks[i].data();
            headers[i].bufferLength = headers[i].bytesRecorded = std::uint32_t(blocks[i].size());
            engine.PrepareHeader(stream, &headers[i], 64);
            engine.Out(stream, &headers[i], 64);
        }
        engine.Restart(stream);
        for (std::size_t done = 0; done < kFrames; done += kPull) output.Pull(mix);
        benchmark::DoNotOptimize(mix.data());
        engine.Stop(stream);
        engine.Close(stream);
        engine.DrainNotices();
    }
}
BENCHMARK(BM_MidiRenderThroughEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MidiRenderFluidSynthDirect(benchmark::State& state) {
    const Piece& piece = ThePiece();
    FluidSynthByHand synth(kRate, kSoundFont);
    std::vector<float> mix(kPull * 2);
    for (auto _ : state) {
        synth.Rewind();
        for (std::size_t done = 0; done < kFrames; done += kPull) {
            synth.Render(mix, done, piece.messages);
            benchmark::DoNotOptimize(mix.data());
        }
    }
}
BENCHMARK(BM_MidiRenderFluidSynthDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace doz::bench
