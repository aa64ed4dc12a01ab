// Mixing in the native sound output: four wave voices pulled through the
// mixer, against a plain loop that does the least the same mix needs
// (16-bit samples to float, summed into the buffer).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/posix/audio/mixer.h"
#include "platform/posix/audio/wave_voice.h"

namespace {

namespace audio = doz::platform::posix::audio;

constexpr int kVoices = 4;
constexpr std::size_t kFrames = 441000;  // 10 s at 44,100 Hz
constexpr std::size_t kChunk = 1024;

const std::vector<std::int16_t>& Sound() {
    static const std::vector<std::int16_t> sound = [] {
        std::vector<std::int16_t> samples(kFrames * 2);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::int16_t(i * 7919);
        return samples;
    }();
    return sound;
}

void BM_MixFourVoices(benchmark::State& state) {
    const auto sourceRate = std::uint32_t(state.range(0));
    std::vector<std::int16_t> sound = Sound();
    const std::size_t frames = std::size_t(std::uint64_t(kFrames) * 44100 / sourceRate);
    std::vector<float> mix(kChunk * 2);
    for (auto _ : state) {
        audio::Mixer mixer;
        std::vector<doz::platform::WaveHeader> headers(kVoices);
        std::vector<std::shared_ptr<audio::WaveVoice>> voices;
        for (auto& header : headers) {
            header.data = reinterpret_cast<std::byte*>(sound.data());
            header.bufferLength = std::uint32_t(frames * 4);
            header.flags = doz::platform::kWaveHeaderPrepared;
            auto voice = std::make_shared<audio::WaveVoice>(audio::PcmFormat{2, sourceRate, 16, 4},
                                                            [](doz::platform::WaveHeader*) {});
            voice->Write(&header);
            mixer.Attach(voice);
            voices.push_back(voice);
        }
        for (std::size_t done = 0; done < kFrames; done += kChunk) mixer.Mix(mix, 44100);
        benchmark::DoNotOptimize(mix.data());
        for (const auto& voice : voices) mixer.Detach(*voice);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kVoices * std::int64_t(kFrames) * 4);
}
BENCHMARK(BM_MixFourVoices)->Arg(44100)->Arg(22050)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlainMixLoop(benchmark::State& state) {
    const std::vector<std::int16_t>& sound = Sound();
    std::vector<float> mix(kChunk * 2);
    for (auto _ : state) {
        for (std::size_t done = 0; done < kFrames; done += kChunk) {
            std::fill(mix.begin(), mix.end(), 0.0f);
            const std::size_t count = std::min(kChunk, kFrames - done) * 2;
            for (int voice = 0; voice < kVoices; ++voice) {
                const std::int16_t* from = sound.data() + done * 2;
                for (std::size_t i = 0; i < count; ++i) mix[i] += float(from[i]) / 32768.0f;
            }
            benchmark::DoNotOptimize(mix.data());
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kVoices * std::int64_t(kFrames) * 4);
}
BENCHMARK(BM_PlainMixLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
