#!/bin/sh
# Builds the benchmarks with the `bench` preset (the `native` build with
# DOZ_BUILD_BENCH=ON; needs Google Benchmark) and runs them all; at the end
# each operation's ratio to its baseline, measured in the same run, is printed
# with its target.
#
#   scripts/run-benchmarks.sh [benchmark flags...]
#
# Flags go to the benchmark binary, for instance --benchmark_repetitions=9,
# --benchmark_filter=Descramble, or --doz_strict (exit status 1 when a target
# is missed). BENCH_BUILD_DIR overrides the build directory (default
# build/bench, the preset's own).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build/bench}

cd "$root"
cmake --preset bench -B "$build"
cmake --build "$build" -j 2 --target doz_bench doz_midi_lateness
# MIDI timing in real time (20 s of music at a device's pace), when the
# music it plays is installed (openttd-openmsx).
piece=/usr/share/games/openttd/baseset/openmsx/coconut_run2.mid
if [ -f "$piece" ]; then "$build/bench/doz_midi_lateness" "$piece" 20 || true; fi
exec "$build/bench/doz_bench" --benchmark_report_aggregates_only=true "$@"
