#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the hint host demo (zelk-hint).
# Arguments are passed to zelk-hint; with none it sends one sample hint with the switch on.
#
#   scripts/demo.sh [ARG]...            in process: Android 10's libbinder with local binders only
#   scripts/demo.sh --binder [ARG]...   the same in the binder VM: Android 10's vndservicemanager,
#                                       the zelksvc-service process and zelk-hint, on the
#                                       kernel's binder driver
#   scripts/demo.sh --binder --arch armhf [ARG]...
#                                       the same built for 32-bit Arm, the device's architecture,
#                                       in the 32-bit Arm binder VM
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
transport=inprocess arch=x86_64
if [ "${1:-}" = --binder ]; then
    transport=driver
    shift
    if [ "${1:-}" = --arch ]; then
        arch="${2:-}"
        shift 2 || true
        case "$arch" in
            x86_64|armhf) ;;
            *) echo "scripts/demo.sh: --arch takes x86_64 or armhf, not '$arch'" >&2; exit 2 ;;
        esac
    fi
fi
BUILD="$ROOT/build/demo-$transport"
cross=()
if [ "$arch" = armhf ]; then
    BUILD="$BUILD-armhf"
    cross=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake")
fi

# Set-up and build print their progress on stderr (descriptor 3 here), their output goes to
# logs, so that what the demo itself prints stays as it is.
exec 3>&2
export ZELK_PROGRESS_FD=3
mkdir -p "$ROOT/build"
source "$ROOT/scripts/lib/cmake.sh"
zelk_progress "set-up (log: build/setup.log)"
bash "$ROOT/scripts/setup.sh" > "$ROOT/build/setup.log" 2>&1 ||
    { cat "$ROOT/build/setup.log"; exit 1; }
zelk_configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_BUILD_TESTS=OFF \
    -DZELK_BINDER_TRANSPORT="$transport" "${cross[@]}"
zelk_build_quietly "$BUILD"
if [ "$transport" = inprocess ]; then
    exec "$BUILD/out/zelk-hint" "$@"
fi
cd "$ROOT"
exec bash vm/run.sh --arch "$arch" --timeout 300 -- \
    sh tools/zelk-hint/binder-demo.sh "$BUILD/out" "$@"
