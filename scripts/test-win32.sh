#!/bin/sh
# Builds the Windows preset and runs its tests under Wine: everything but the
# NT-only tests and the display tests with Wine reporting Windows 95; then the
# display tests (label display) twice, each on a virtual X screen of its own,
# 24-bit true colour and 8-bit palette (DOZ_DISPLAY_DEPTH tells them which),
# one test process at a time; on the 24-bit screen also the window backend
# tests (label window) and the wave device tests (label wave), the latter with
# Wine's sound going into a file through an ALSA configuration in a HOME of
# their own; then the NT-only tests (label nt) and the
# version-independent Windows tests (label win32) with Wine's default
# version. Between the display runs and the NT run, the C host's dumps of
# the native and the Windows build are compared on both screens
# (scripts/compare-host-dumps.sh). The Wine prefix lives in build/win32.
#
#   scripts/test-win32.sh [extra ctest arguments...]
#   DOZ_WINE_XVFB=1 scripts/test-win32.sh   (runs Wine on a virtual X display,
#                                            for tests that create windows)
set -eu
cd "$(dirname "$0")/.."

if [ "${DOZ_WINE_XVFB:-0}" = 1 ] && [ "${DOZ_WINE_KEEP_DISPLAY:-0}" != 1 ]; then
    DOZ_WINE_KEEP_DISPLAY=1 exec xvfb-run -a "$0" "$@"
fi

cmake --preset win32
cmake --build --preset win32

DOZ_WINE_BUILD_DIR=build/win32
. scripts/wine-env.sh

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

xvfb_pid=
xvfb_out=
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    xvfb_pid=
    [ -z "$xvfb_out" ] || rm -f "$xvfb_out" "$xvfb_out.log"
    xvfb_out=
}
trap 'doz_wine_stop; stop_xvfb' EXIT

# Starts Xvfb with one 640x480 screen of depth $1 on a free display number
# and sets DISPLAY; fails (within about 10 s) when it cannot.
start_xvfb() {
    xvfb_out=$(mktemp)
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "640x480x$1" 3>"$xvfb_out" >"$xvfb_out.log" 2>&1 &
    xvfb_pid=$!
    tries=0
    until grep -q '^[0-9][0-9]*$' "$xvfb_out" 2>/dev/null; do
        if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$tries" -ge 100 ]; then
            echo "test-win32: Xvfb could not start a $1-bit screen:" >&2
            cat "$xvfb_out.log" >&2 2>/dev/null || true
            stop_xvfb
            return 1
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
    DISPLAY=:$(head -n 1 "$xvfb_out")
    export DISPLAY
}

# Runs the display tests on a screen of depth $1 (24 or 8). The wineserver is
# started anew on the screen, so that Wine's desktop process draws there.
# Meant for a subshell: it exports DISPLAY. Further arguments go to ctest.
display_run() {
    depth=$1
    shift
    trap 'doz_wine_stop; stop_xvfb' EXIT
    doz_wine_stop
    start_xvfb "$depth" || return 1
    doz_wine_prepare || { stop_xvfb; return 1; }
    # The first window on a screen starts Wine's desktop process, which keeps
    # the output of the program that started it open for as long as it runs:
    # start it here, outside CTest, or CTest waits seconds for each test.
    DOZ_DISPLAY_DEPTH=$depth wine build/win32/bin/win32_dib_display_test.exe \
        --gtest_filter='WineScreen.DeviceCaps*' >/dev/null 2>&1 || true
    run_status=0
    DOZ_DISPLAY_DEPTH=$depth ctest --preset win32 --label-regex '^display$' --parallel 1 --repeat until-pass:2 "$@" || run_status=1
    if [ "$depth" = 24 ]; then
        ctest --preset win32 --label-regex '^window$' --repeat until-pass:2 "$@" || run_status=1
        wave_run "$@" || run_status=1
    fi
    doz_wine_stop
    stop_xvfb
    return $run_status
}

# Runs the wave device tests (label wave). Wine plays through ALSA (never a
# sound server that may be around), and the default ALSA device of a HOME
# made for the run writes every byte it gets into the file DOZ_WAVE_OUT,
# which the tests read. One process at a time: they share the file.
wave_run() {
    wave_home=$(mktemp -d)
    printf 'pcm.!default { type file; slave.pcm "null"; file "%s/OUT"; format "raw" }\n' \
        "$wave_home" >"$wave_home/.asoundrc"
    wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1 || true
    wave_status=0
    HOME=$wave_home DOZ_WAVE_OUT=$wave_home/OUT \
        ctest --preset win32 --label-regex '^wave$' --parallel 1 --repeat until-pass:2 "$@" || wave_status=1
    rm -rf "$wave_home"
    return $wave_status
}

t0=$(seconds)
doz_wine_prepare
t1=$(seconds)
echo "test-win32: Wine prefix ready in $(elapsed "$t0" "$t1") s"

status=0
doz_wine_mode win95
# Wine itself now and then crashes a test process in a prefix it has just
# made (seen once, on the first processes that load USER32): a failing test
# gets one more run, and one that fails twice fails the step.
ctest --preset win32 --label-exclude '^(nt|display|window|wave)$' --repeat until-pass:2 "$@" || status=1
t2=$(seconds)
echo "test-win32: Windows 95 run took $(elapsed "$t1" "$t2") s"

for depth in 24 8; do
    td=$(seconds)
    (display_run "$depth" "$@") || status=1
    echo "test-win32: display run on the $depth-bit screen took $(elapsed "$td" "$(seconds)") s"
done
t2=$(seconds)

# The C host natively and under Wine on both screens: their dumps must agree
# (scripts/compare-host-dumps.sh says what may differ).
tc=$(seconds)
sh scripts/compare-host-dumps.sh || status=1
t2=$(seconds)
echo "test-win32: host dump comparison took $(elapsed "$tc" "$t2") s"

doz_wine_mode nt
ctest --preset win32 --label-regex '^(nt|win32)$' --repeat until-pass:2 "$@" || status=1
t3=$(seconds)
echo "test-win32: NT run took $(elapsed "$t2" "$t3") s"

exit $status
