#!/bin/sh
# Runs the C host (tests/host/host_paint.c) natively and under Wine, on a
# true-colour and on an 8-bit palette display each, and compares what it
# prints: the shared palette, RealizePalette's counts, the device caps, the
# system palette and the window's pixels. Everything must be equal, except
# the pixels of the 8-bit display: Wine's DIB-to-device conversion at 8 bits
# does not map onto the realized palette (tests/win32/README.md), so those
# lines are left out of the comparison (their differences are counted and
# kept in the diff file). The dumps stay in build/host-dumps; the exit status
# is 1 when anything compared differs or a run of the host fails.
#
#   scripts/compare-host-dumps.sh
set -eu
cd "$(dirname "$0")/.."

cmake --preset native >/dev/null
cmake --build --preset native --target host_paint
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target host_paint

out=build/host-dumps
mkdir -p "$out/native-tree" "$out/wine-tree"
native=build/native/tests/host/host_paint

DOZ_WINE_BUILD_DIR=build/win32
. scripts/wine-env.sh

xvfb_pid=
xvfb_out=
stop_xvfb() {
    [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
    [ -z "$xvfb_out" ] || rm -f "$xvfb_out"
    xvfb_pid=
    xvfb_out=
}
trap 'doz_wine_stop; stop_xvfb' EXIT

# Runs the Windows build of the host on a 640x480 screen of depth $1.
wine_run() {
    xvfb_out=$(mktemp)
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "640x480x$1" 3>"$xvfb_out" >/dev/null 2>&1 &
    xvfb_pid=$!
    tries=0
    until grep -q '^[0-9][0-9]*$' "$xvfb_out" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || { echo "compare-host-dumps: Xvfb did not start" >&2; return 1; }
        sleep 0.1
    done
    DISPLAY=:$(head -n 1 "$xvfb_out")
    export DISPLAY
    doz_wine_stop
    doz_wine_prepare
    tree="Z:$(pwd)/$out/wine-tree"
    rc=0
    wine build/win32/bin/host_paint.exe "$(printf '%s' "$tree" | tr / '\\')" >"$out/wine$1.raw" || rc=$?
    tr -d '\r' <"$out/wine$1.raw" >"$out/wine$1.txt"
    rm -f "$out/wine$1.raw"
    doz_wine_stop
    stop_xvfb
    return $rc
}

status=0
for pair in "0 24" "1 8"; do
    set -- $pair
    if ! "$native" "$(pwd)/$out/native-tree" "$1" >"$out/native$2.txt"; then
        echo "compare-host-dumps: the native host failed on the $2-bit display (see $out/native$2.txt)"
        status=1
    fi
    if ! wine_run "$2"; then
        echo "compare-host-dumps: the Windows host failed on the $2-bit display (see $out/wine$2.txt)"
        status=1
    fi
    diff "$out/native$2.txt" "$out/wine$2.txt" >"$out/diff$2.txt" || true
    if [ "$2" = 8 ]; then
        # Only the pixel lines may differ here.
        compared=$(grep -v '^[<>] pixel ' "$out/diff$2.txt" | grep -c '^[<>]' || true)
        pixels=$(grep -c '^< pixel ' "$out/diff$2.txt" || true)
        note=" ($pixels pixel lines differ, as expected of Wine at 8 bits)"
    else
        compared=$(grep -c '^[<>]' "$out/diff$2.txt" || true)
        note=
    fi
    if [ "$compared" = 0 ]; then
        echo "compare-host-dumps: $2-bit displays: the same$note"
    else
        echo "compare-host-dumps: $2-bit displays differ in $compared lines (see $out/diff$2.txt)"
        status=1
    fi
done
exit $status
