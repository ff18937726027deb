#!/usr/bin/env bash
# 32-bit Arm cross build with the armhf toolchain, and the whole suite under ctest, each program
# run by qemu-arm.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JOBS="$(nproc)"
build="$ROOT/build/armhf"

mkdir -p "$ROOT/build"
echo "--- armhf: $build"
cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake" > "$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$JOBS"
# Emulated programs run several times slower than native ones; the bound is generous.
ctest --test-dir "$build" -j "$JOBS" --output-on-failure --timeout 600
