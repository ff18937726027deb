#!/usr/bin/env bash
# x86-64 build with gcc and with clang, and the whole suite under ctest for each.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"

for compiler in g++ clang++; do
    build="$ROOT/build/host-$compiler"
    echo "--- $compiler: $build"
    zelk_build_and_test "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler"
done
