#!/usr/bin/env bash
# x86-64 build with gcc and with clang, and the whole suite under ctest for each.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JOBS="$(nproc)"

for compiler in g++ clang++; do
    build="$ROOT/build/host-$compiler"
    echo "--- $compiler: $build"
    cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_CXX_COMPILER="$compiler" > "$build.configure.log" 2>&1 ||
        { cat "$build.configure.log"; exit 1; }
    cmake --build "$build" -j "$JOBS"
    ctest --test-dir "$build" -j "$JOBS" --output-on-failure --timeout 300
done
