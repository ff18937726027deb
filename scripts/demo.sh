#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the hint host demo (zelk-hint).
# Arguments are passed to zelk-hint; with none it sends one sample hint with the switch on.
#
#   scripts/demo.sh [ARG]...            in process, over the host's stand-in libbinder
#   scripts/demo.sh --binder [ARG]...   the same over the real platform, in the binder VM: Android
#                                       10's vndservicemanager, the zelksvc-service process and
#                                       zelk-hint, on the kernel's binder driver
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
platform=host
if [ "${1:-}" = --binder ]; then
    platform=android10
    shift
fi
BUILD="$ROOT/build/demo-$platform"

mkdir -p "$ROOT/build"
bash "$ROOT/scripts/setup.sh" > "$ROOT/build/setup.log" 2>&1 || { cat "$ROOT/build/setup.log"; exit 1; }
source "$ROOT/scripts/lib/cmake.sh"
zelk_configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_BUILD_TESTS=OFF \
    -DZELK_PLATFORM="$platform"
cmake --build "$BUILD" -j "$JOBS" > "$BUILD/build.log" 2>&1 || { cat "$BUILD/build.log"; exit 1; }
if [ "$platform" = host ]; then
    exec "$BUILD/out/zelk-hint" "$@"
fi
cd "$ROOT"
exec bash vm/run.sh --timeout 300 -- sh tools/zelk-hint/binder-demo.sh "$BUILD/out" "$@"
