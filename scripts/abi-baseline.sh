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

# Builds the library with preset abi-baseline-$1 and writes its baseline,
# tests/abi/baseline/libzelksvc.$1.abi. The name is the one tests/abi/CMakeLists.txt looks for.
refresh() {
    local name="$1" build
    build=$(zelk_preset_dir "abi-baseline-$name")
    echo "--- $name: $build"
    zelk_configure "abi-baseline-$name"
    zelk_build_quietly "abi-baseline-$name" --target zelksvc
    cmake -DLIBRARY="$build/out/libzelksvc.so" \
          -DBASELINE="$ROOT/tests/abi/baseline/libzelksvc.$name.abi" -DUPDATE=ON \
          -P "$ROOT/tests/abi/CheckAbi.cmake"
}

# Each baseline's build is the configure preset abi-baseline-NAME. Android 10's names carry no
# version: it is the product's platform.
ORDER=(x86_64-gcc x86_64-clang armhf-clang-libc++ android14.x86_64-clang-libc++
       android14.armhf-clang-libc++)
names=("$@")
if [ ${#names[@]} -eq 0 ]; then names=("${ORDER[@]}"); fi
for name in "${names[@]}"; do
    [[ " ${ORDER[*]} " == *" $name "* ]] ||
        { echo "abi-baseline.sh: no baseline '$name' (known: ${ORDER[*]})" >&2; exit 2; }
done

mkdir -p "$ROOT/tests/abi/baseline"
for name in "${names[@]}"; do refresh "$name"; done
git -C "$ROOT" status --short -- tests/abi/baseline
