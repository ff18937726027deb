#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the hint host demo (zelk-hint).
# Arguments are passed to zelk-hint; with none it sends one sample hint with the switch on.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/demo"

mkdir -p "$ROOT/build"
bash "$ROOT/scripts/setup.sh" > "$ROOT/build/setup.log" 2>&1 || { cat "$ROOT/build/setup.log"; exit 1; }
source "$ROOT/scripts/lib/cmake.sh"
zelk_configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$JOBS" --target zelk-hint > "$BUILD/build.log" 2>&1 ||
    { cat "$BUILD/build.log"; exit 1; }
exec "$BUILD/out/zelk-hint" "$@"
