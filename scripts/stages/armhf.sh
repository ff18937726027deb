#!/usr/bin/env bash
# 32-bit Arm cross build as a device builds it (cmake/toolchain-armhf.cmake: clang, libc++, no
# exceptions or RTTI, Android 10's system/core from source), and the whole suite under ctest, each
# program run by qemu-arm; abi.abidiff holds it to the device's ABI baseline.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"

# The test presets that inherit armhf-suite.
presets=$(zelk_test_presets_of armhf-suite)
for preset in $presets; do
    echo "--- $preset: $(zelk_preset_dir "$preset")"
    zelk_build_and_test "$preset"
done
