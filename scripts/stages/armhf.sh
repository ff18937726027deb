#!/usr/bin/env bash
# 32-bit Arm cross build with the armhf toolchain, and the whole suite under ctest, each program
# run by qemu-arm.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"
build="$ROOT/build/armhf"

echo "--- armhf: $build"
# Emulated programs run several times slower than native ones; the bound is generous.
ZELK_CTEST_TIMEOUT=600 zelk_build_and_test "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake"
