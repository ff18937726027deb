#!/usr/bin/env bash
# Rewrites the ABI baselines of libzelksvc.so (tests/abi/baseline/) from fresh builds of the
# library: x86-64 with g++ and with clang++, 32-bit Arm (armhf) with clang and libc++, as a device
# builds it. For an
# intended change of the exported ABI: run it, read abidiff's report of each change and
# `git diff tests/abi/baseline`, and commit the baselines with the change.
#   scripts/abi-baseline.sh
# The builds live in build/abi-baseline-*; scripts/setup.sh installs the tools.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"

for tool in abidw abidiff; do
    command -v "$tool" > /dev/null ||
        { echo "abi-baseline.sh: $tool not found: run scripts/setup.sh" >&2; exit 1; }
done

# Builds the library in build/abi-baseline-$1 (CMake arguments follow) and writes its baseline,
# tests/abi/baseline/libzelksvc.$1.abi. The name is the one tests/abi/CMakeLists.txt looks for.
refresh() {
    local name="$1"
    shift
    local build="$ROOT/build/abi-baseline-$name"
    echo "--- $name: $build"
    zelk_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_BUILD_TESTS=OFF \
        -DZELK_BUILD_TOOLS=OFF "$@"
    zelk_build_quietly "$build" --target zelksvc
    cmake -DLIBRARY="$build/out/libzelksvc.so" \
          -DBASELINE="$ROOT/tests/abi/baseline/libzelksvc.$name.abi" -DUPDATE=ON \
          -P "$ROOT/tests/abi/CheckAbi.cmake"
}

mkdir -p "$ROOT/tests/abi/baseline"
refresh x86_64-gcc -DCMAKE_CXX_COMPILER=g++
refresh x86_64-clang -DCMAKE_CXX_COMPILER=clang++
refresh armhf-clang-libc++ -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake"
git -C "$ROOT" status --short -- tests/abi/baseline
