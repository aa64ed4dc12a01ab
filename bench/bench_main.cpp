// Runs every benchmark, then prints each operation's ratio to its baseline
// measured in the same run.
//
// Unless told otherwise on the command line, each benchmark is repeated and
// the repetitions of all benchmarks are interleaved at random, so that a
// passing disturbance of the machine falls on both sides of a comparison.
// --doz_strict makes the exit status 1 when a target is missed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ratio_reporter.h"

namespace {

using doz::bench::Comparison;
using doz::bench::CounterCheck;
using doz::bench::Measure;

std::vector<Comparison> Comparisons() {
    return {
        {"descramble 64 MiB / memcpy (throughput)", "BM_Descramble64MiB/0/real_time", "BM_Memcpy64MiB/real_time",
         Measure::kThroughput, 0.9},
        {"descramble 64 MiB, unaligned source / memcpy (throughput)", "BM_Descramble64MiB/1/real_time",
         "BM_Memcpy64MiB/real_time", Measure::kThroughput, 0},
        {"  portable loop / memcpy", "BM_DescrambleWith64MiB/loop:0/real_time", "BM_Memcpy64MiB/real_time",
         Measure::kThroughput, 0},
        {"  SSE2 loop (the library's on x86) / memcpy", "BM_DescrambleWith64MiB/loop:1/real_time",
         "BM_Memcpy64MiB/real_time", Measure::kThroughput, 0},
        {"  bench only: SSE2, streaming stores / memcpy", "BM_DescrambleVariant64MiB/variant:0/real_time",
         "BM_Memcpy64MiB/real_time", Measure::kThroughput, 0},
        {"  bench only: AVX2, ordinary stores / memcpy", "BM_DescrambleVariant64MiB/variant:1/real_time",
         "BM_Memcpy64MiB/real_time", Measure::kThroughput, 0},
        {"  bench only: AVX2, streaming stores / memcpy", "BM_DescrambleVariant64MiB/variant:2/real_time",
         "BM_Memcpy64MiB/real_time", Measure::kThroughput, 0},
        {"GetElement+FreeElement scrambled 64 MiB / map+alloc+copy", "BM_GetElementScrambled64MiB/real_time",
         "BM_MapAllocateCopy64MiB/real_time", Measure::kThroughput, 0.9},
        {"GetElement+FreeElement plain 4 KiB / mmap+munmap (cost)", "BM_GetElementPlainSmall/real_time",
         "BM_MmapMunmapSmall/real_time", Measure::kCost, 1.5},
        {"open 100,000 entries / read the table once (cost)", "BM_OpenArchive100k/real_time",
         "BM_ReadTable100k/real_time", Measure::kCost, 0},
        {"DibBeginPaint uncached 640x480, true colour / memcpy of its pixel bytes (cost)",
         "BM_DibBeginPaintUncached/palette8:0/real_time", "BM_MemcpyPictureBits/real_time", Measure::kCost, 3.0},
        {"  same / memcpy of the device bitmap's bytes (4 a pixel) (cost)",
         "BM_DibBeginPaintUncached/palette8:0/real_time", "BM_MemcpyWindowBytes/real_time", Measure::kCost, 0},
        {"DibBeginPaint uncached 640x480, 8-bit display / memcpy of its pixel bytes (cost)",
         "BM_DibBeginPaintUncached/palette8:1/real_time", "BM_MemcpyPictureBits/real_time", Measure::kCost, 0},
        {"DibPaint cached 640x480 SRCCOPY / memcpy of the window's bytes (throughput)",
         "BM_DibPaintCached/real_time", "BM_MemcpyWindowBytes/real_time", Measure::kThroughput, 0.5},
        {"DibOpen+DibClose with 10,000 colours / with 1,000 (cost)",
         "BM_DibOpenCloseWithColours/10000/real_time", "BM_DibOpenCloseWithColours/1000/real_time",
         Measure::kCost, 0},
        {"DibOpen+DibClose with 100,000 colours / with 10,000 (cost)",
         "BM_DibOpenCloseWithColours/100000/real_time", "BM_DibOpenCloseWithColours/10000/real_time",
         Measure::kCost, 0},
        {"mixing 4 wave voices, 44,100 Hz / plain convert-and-add loop (cost)",
         "BM_MixFourVoices/44100/real_time", "BM_PlainMixLoop/real_time", Measure::kCost, 0},
        {"mixing 4 wave voices, 22,050 Hz resampled / plain convert-and-add loop (cost)",
         "BM_MixFourVoices/22050/real_time", "BM_PlainMixLoop/real_time", Measure::kCost, 0},
        {"MIDI render of 20 s through the stream engine / FluidSynth fed by hand (cost)",
         "BM_MidiRenderThroughEngine/real_time", "BM_MidiRenderFluidSynthDirect/real_time", Measure::kCost, 1.2},
        {"render of a 68 s piece through the MIDI player, as vuv2 render / FluidSynth fed by hand (cost)",
         "BM_RenderPieceThroughPlayer/real_time", "BM_RenderPieceFluidSynthDirect/real_time", Measure::kCost, 1.2},
    };
}

std::vector<CounterCheck> Counters() {
    return {{"index bytes per entry (100,000 entries)", "BM_OpenArchive100k/real_time", "index_bytes_per_entry", 64},
            {"WaveWait on a real-time device: CPU of the waiting thread, % of the wait",
             "BM_WaveWaitOnDevice/iterations:1/real_time", "wait_cpu_percent", 5}};
}

}  // namespace

int main(int argc, char** argv) {
    bool strict = false;
    std::vector<char*> args;
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string minTime = "--benchmark_min_time=0.2";
    args.push_back(argv[0]);
    args.push_back(repetitions.data());
    args.push_back(interleaving.data());
    args.push_back(minTime.data());
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--doz_strict") == 0) {
            strict = true;
        } else {
            args.push_back(argv[i]);  // later flags override the defaults above
        }
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

    doz::bench::RatioReporter reporter(Comparisons(), Counters());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("%s\n", reporter.AllTargetsMet() ? "All targets met." : "Some targets were missed (see above).");
    return strict && !reporter.AllTargetsMet() ? 1 : 0;
}
