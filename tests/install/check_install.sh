#!/usr/bin/env bash
# Installs the library into a scratch prefix, then builds and runs a C host
# that finds it through the CMake package and one that finds it through pkg-config.
set -euo pipefail
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
libdir=$(dirname "$(find "$work/prefix" -name 'libdoz2orar.so' | head -n 1)")

cmake -S "$source_dir/consumer" -B "$work/cmake-host" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake-host" >/dev/null
LD_LIBRARY_PATH="$libdir" "$work/cmake-host/consumer"

export PKG_CONFIG_PATH="$libdir/pkgconfig"
cc -o "$work/pc-host" "$source_dir/consumer/consumer.c" $(pkg-config --cflags --libs doz2orar)
LD_LIBRARY_PATH="$libdir" "$work/pc-host"
