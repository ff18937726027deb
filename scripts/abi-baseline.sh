#!/usr/bin/env bash
# Rewrites the ABI baselines of libzelksvc.so (tests/abi/baseline/) from fresh builds of the
# library: on Android 10's platform x86-64 with g++ and with clang++, 32-bit Arm (armhf) with clang
# and libc++, as a device builds it; on Android 14's, x86-64 and armhf with clang and libc++. For an
# intended change of the exported ABI: run it, read abidiff's report of each change and
# `git diff tests/abi/baseline`, and commit the baselines with the change.
#   scripts/abi-baseline.sh [NAME...]   (no NAME: every baseline; NAME as in the file names, e.g.
#                                        android14.x86_64-clang-libc++)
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

# Each baseline's build. Android 10's names carry no version: it is the product's platform.
ARMHF="-DCMAKE_TOOLCHAIN_FILE=$ROOT/cmake/toolchain-armhf.cmake"
LIBCXX="-DCMAKE_TOOLCHAIN_FILE=$ROOT/cmake/toolchain-x86_64-libcxx.cmake"
declare -A BUILD_ARGS=(
    [x86_64-gcc]="-DCMAKE_CXX_COMPILER=g++"
    [x86_64-clang]="-DCMAKE_CXX_COMPILER=clang++"
    [armhf-clang-libc++]="$ARMHF"
    [android14.x86_64-clang-libc++]="$LIBCXX -DZELK_ANDROID_VERSION=14"
    [android14.armhf-clang-libc++]="$ARMHF -DZELK_ANDROID_VERSION=14"
)
ORDER=(x86_64-gcc x86_64-clang armhf-clang-libc++ android14.x86_64-clang-libc++
       android14.armhf-clang-libc++)
names=("$@")
if [ ${#names[@]} -eq 0 ]; then names=("${ORDER[@]}"); fi

mkdir -p "$ROOT/tests/abi/baseline"
for name in "${names[@]}"; do
    if [ -z "${BUILD_ARGS[$name]:-}" ]; then
        echo "abi-baseline.sh: no baseline '$name' (known: ${ORDER[*]})" >&2
        exit 2
    fi
    read -r -a args <<< "${BUILD_ARGS[$name]}"
    refresh "$name" "${args[@]}"
done
git -C "$ROOT" status --short -- tests/abi/baseline
