#!/usr/bin/env bash
# Installs with apt-get the Debian 12 packages that the build and the tests
# need, when they are missing. Usage: install-deps.sh [native] [fuzz] [win32]
set -euo pipefail

want=("$@")
[ ${#want[@]} -gt 0 ] || want=(native)

packages=()
for group in "${want[@]}"; do
    case "$group" in
        native) packages+=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev googletest
                           libbenchmark-dev libcli11-dev libpng-dev libimagequant-dev binutils
                           libfluidsynth-dev fluidsynth fluid-soundfont-gm libsdl2-dev
                           libsndfile1-dev python3-mido alsa-utils openttd-openmsx) ;;
        fuzz) packages+=(clang libclang-rt-14-dev) ;;
        win32) packages+=(g++-mingw-w64-i686 wine wine32 xvfb xauth libasound2:i386) ;;
        *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':i386$\|^wine32$'; then
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
fi
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
