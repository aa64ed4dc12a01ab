#!/bin/sh
# Builds the libFuzzer targets (the `fuzz` preset: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a fixed time from seed
# corpora written by doz_fuzz_seeds. Fails on the first crash, leak,
# sanitizer report or timeout; the input that caused it is left in
# <build dir>/fuzz-artifacts/.
#
#   scripts/run-fuzzers.sh [seconds per target]      (default 30)
#
# FUZZ_BUILD_DIR overrides the build directory (default build/fuzz, the
# preset's own).
set -eu

seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}

cd "$root"
cmake --preset fuzz -B "$build"
cmake --build "$build" -j 2 --target doz_archive_fuzzer doz_startup_fuzzer doz_dib_fuzzer doz_bitmap_element_fuzzer doz_midi_convert_fuzzer doz_midi_stream_fuzzer doz_fuzz_seeds \
  doz_audio_element_fuzzer

corpus=$build/fuzz-corpus
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
"$build/fuzz/doz_fuzz_seeds" "$corpus/archive" "$corpus/startup" "$corpus/dib" "$corpus/bitmap_element"
# The MIDI converter starts from real music and the sample element.
mkdir -p "$corpus/midi_convert"
for seed in /usr/share/games/openttd/baseset/openmsx/coconut_run2.mid \
            /usr/share/games/openttd/baseset/openmsx/train_filled_with_cash.mid "$root/samples/midi/THEME.mds"; do
  if [ -f "$seed" ]; then cp "$seed" "$corpus/midi_convert/"; fi
done

# The MIDI stream engine starts from the records of the sample element.
mkdir -p "$corpus/midi_stream"
if [ -f "$root/samples/midi/THEME.mds" ]; then
  # Time division 96, then one record's events as one buffer (a length byte
  # of whole events).
  python3 - "$root/samples/midi/THEME.mds" "$corpus/midi_stream/theme" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
fmt = struct.unpack_from("<I", data, 16)[0]
first = 20 + fmt + 12
size = struct.unpack_from("<I", data, first + 4)[0]
events = data[first + 8:first + 8 + min(size, 63 * 12)]
events = events[:len(events) // 12 * 12]
open(sys.argv[2], "wb").write(struct.pack("<H", 96) + bytes([len(events) // 12 << 2]) + events)
PY
fi
# The audio elements start from the sample sound and music.
mkdir -p "$corpus/audio_element"
for seed in "$root"/samples/midi/*.mds "$root"/samples/wave/*.wav; do
  if [ -f "$seed" ]; then cp "$seed" "$corpus/audio_element/"; fi
done

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

status=0
for target in archive startup dib bitmap_element midi_convert midi_stream audio_element; do
  echo "=== doz_${target}_fuzzer: ${seconds} s"
  if "$build/fuzz/doz_${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$artifacts/${target}-" "$corpus/$target"; then
    echo "=== doz_${target}_fuzzer: no failure"
  else
    echo "=== doz_${target}_fuzzer: FAILED (see $artifacts)"
    status=1
  fi
done
exit $status
