#!/usr/bin/env bash
# Builds the vuv2 tool and runs it over the sample tree in samples/: packs the
# tree into an archive, lists it, verifies it, reads elements back out of it,
# and checks that extracting and packing again gives the same archive.
#
# Meant for a fresh Debian 12, run as root so that missing build tools can be
# installed. Exits non-zero at the first failure.
#
#   scripts/demo.sh
#
# Environment:
#   DEMO_BUILD_DIR  build here with a plain configure instead of the "native"
#                   preset (build/native)
#   DEMO_OUT        where the demo's files go (default: build/demo)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

step() { printf '\n==> %s\n' "$*"; }
run() {
  printf '$'
  printf ' %q' "$@"
  printf '\n'
  "$@"
}

step "Checking the build tools"
run bash "$root/scripts/install-deps.sh" native

step "Building vuv2"
if [[ -n "${DEMO_BUILD_DIR:-}" ]]; then
  build_dir="$(mkdir -p "$DEMO_BUILD_DIR" && cd "$DEMO_BUILD_DIR" && pwd)"
  [[ -f "$build_dir/CMakeCache.txt" ]] || run cmake -S "$root" -B "$build_dir" -G Ninja
  run cmake --build "$build_dir" --target vuv2 -j 2
else
  build_dir="$root/build/native"
  run cmake --preset native
  run cmake --build --preset native --target vuv2
fi
vuv2="$build_dir/tools/vuv2/vuv2"
[[ -x "$vuv2" ]] || { echo "demo: $vuv2 was not built" >&2; exit 1; }

out="${DEMO_OUT:-$root/build/demo}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
rm -rf "$out/samples.arc" "$out/again.arc" "$out/TITLE.bmp" "$out/tree"

step "The sample tree: a startup file and one element of every kind"
run cat samples/startup.ini
(cd samples && find scenario bitmap wave midi sysex -type f | sort)

step "Packing it (relative folders of the startup file are taken from -C samples)"
run "$vuv2" pack -C samples startup.ini -o "$out/samples.arc" --scramble --copies 2 --seed 2024

step "Listing the archive"
run "$vuv2" list "$out/samples.arc"

step "Verifying every copy of every element"
run "$vuv2" verify "$out/samples.arc"

step "Extracting the title bitmap and comparing it with the sample"
run "$vuv2" extract "$out/samples.arc" b TITLE -o "$out/TITLE.bmp"
run cmp "$out/TITLE.bmp" samples/bitmap/TITLE.bmp
echo "TITLE.bmp is identical to samples/bitmap/TITLE.bmp"

step "Showing the title bitmap as the library paints it, and its shared palette"
run "$vuv2" palette "$out/samples.arc" TITLE
run "$vuv2" show "$out/samples.arc" TITLE -o "$out/TITLE.png"
run "$vuv2" show "$out/samples.arc" TITLE --display 8bit -o "$out/TITLE-8bit.png"
echo "the pictures are $out/TITLE.png (true colour) and $out/TITLE-8bit.png (8-bit palette display)"

step "Reading the opening scenario (CP932 text) through the archive"
printf '$ %q cat %q s OPENING | iconv -f CP932 -t UTF-8\n' "$vuv2" "$out/samples.arc"
"$vuv2" cat "$out/samples.arc" s OPENING | iconv -f CP932 -t UTF-8

step "Extracting everything and packing it again"
run "$vuv2" extract-all "$out/samples.arc" "$out/tree"
run "$vuv2" pack "$out/tree/startup.ini" -o "$out/again.arc" --scramble --copies 2 --seed 2024
run cmp "$out/samples.arc" "$out/again.arc"
echo "the archive packed again from the extracted tree is byte-identical"

step "Done: the demo's files are in $out"
