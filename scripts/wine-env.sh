# Wine environment for running the Windows build's tests.
#
# Source it with the build directory as argument (bash), or with the
# directory in DOZ_WINE_BUILD_DIR (any POSIX shell):
#     . scripts/wine-env.sh build/win32
#     DOZ_WINE_BUILD_DIR=build/win32 . scripts/wine-env.sh
# then call `doz_wine_mode win95` or `doz_wine_mode nt` before running tests.
# The prefix lives in the build tree (BUILD/wineprefix) and is made on first
# use; nothing outside the build directory is touched.

doz_wine_build_dir=$(cd "${DOZ_WINE_BUILD_DIR:-${1:?usage: . wine-env.sh BUILD_DIR}}" && pwd)

export WINEPREFIX="$doz_wine_build_dir/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Console programs need no X display, and without one Wine opens none. Tests
# that create windows need one: run under xvfb-run and set
# DOZ_WINE_KEEP_DISPLAY=1 (scripts/test-win32.sh does both with DOZ_WINE_XVFB=1).
if [ "${DOZ_WINE_KEEP_DISPLAY:-0}" != 1 ]; then
    unset DISPLAY WAYLAND_DISPLAY
fi

# Makes the prefix if it does not exist yet, and keeps one wineserver running
# for the rest of the run so that each test process starts quickly.
doz_wine_prepare() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine-env: creating $WINEPREFIX" >&2
        wineboot --init >/dev/null 2>&1 || return 1
        wineserver --wait
    fi
    wineserver --persistent=120 >/dev/null 2>&1 || true
}

# Selects the Windows version that Wine reports: win95, or nt (Wine's default).
doz_wine_mode() {
    doz_wine_prepare || return 1
    case "$1" in
        win95) wine reg add 'HKCU\Software\Wine' /v Version /d win95 /f >/dev/null 2>&1 ;;
        nt) wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true ;;
        *) echo "wine-env: unknown mode '$1' (win95 or nt)" >&2; return 1 ;;
    esac
    # The running wineserver holds the registry: the next Wine process started
    # sees the new version.
    export DOZ_WINE_MODE="$1"
}

# Ends the wineserver of this prefix (only this prefix's).
doz_wine_stop() {
    wineserver --kill >/dev/null 2>&1 || true
}
