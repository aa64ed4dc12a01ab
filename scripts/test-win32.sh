#!/bin/sh
# Builds the Windows preset and runs its tests under Wine: everything but the
# NT-only tests with Wine reporting Windows 95, then the NT-only tests (label
# nt) and the version-independent Windows tests (label win32) with Wine's
# default version. The Wine prefix lives in build/win32.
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
trap doz_wine_stop EXIT

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

t0=$(seconds)
doz_wine_prepare
t1=$(seconds)
echo "test-win32: Wine prefix ready in $(elapsed "$t0" "$t1") s"

status=0
doz_wine_mode win95
ctest --preset win32 --label-exclude '^nt$' "$@" || status=1
t2=$(seconds)
echo "test-win32: Windows 95 run took $(elapsed "$t1" "$t2") s"

doz_wine_mode nt
ctest --preset win32 --label-regex '^(nt|win32)$' "$@" || status=1
t3=$(seconds)
echo "test-win32: NT run took $(elapsed "$t2" "$t3") s"

exit $status
