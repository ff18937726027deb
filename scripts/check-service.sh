#!/usr/bin/env bash
# Checks a "zelksvc" service of one's own in the binder VM: builds what the check needs for the
# chosen platform (the shape's service manager, the VM's SELinux policy and zelksvc-conformance),
# boots the VM of the architecture, enforces the policy, starts the manager, runs SERVICE_BINARY
# in the service's domain (zelksvc), waits for it to register, and runs the checker against it.
# It prints the checker's report and exits with the checker's status (0 all checks passed, 1 a
# check failed, 2 the service was not registered), 1 when the service died or never registered,
# 2 for bad arguments (refused before any build or boot).
#
#   scripts/check-service.sh [--android 10|14] [--shape vendor|system] [--arch x86_64|armhf]
#                            [--build DIR] SERVICE_BINARY [-- ZELKSVC_CONFORMANCE_ARG...]
#
# The build is the demo's preset of the choice (demo-driver, demo-driver-armhf-system,
# demo-a14-driver, ...), or --build DIR, a driver build folder of that choice. SERVICE_BINARY is
# built against the same folder (docs/interface.md, "Writing your service").
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
ME=scripts/check-service.sh
USAGE="usage: $ME [--android 10|14] [--shape vendor|system] [--arch x86_64|armhf] [--build DIR]"
USAGE+=" SERVICE_BINARY [-- ZELKSVC_CONFORMANCE_ARG...]"

usage() {
    echo "$ME: $1" >&2
    echo "$USAGE" >&2
    exit 2
}

android=10 shape=vendor arch=x86_64 build="" binary="" checker_args=()
# The value of option $1, which must be one of $3 (|-separated; empty: anything but nothing).
take() { # OPTION VALUE CHOICES
    if [ -n "$3" ]; then
        [[ "|$3|" == *"|$2|"* ]] || usage "$1 takes ${3//|/ or }, not '$2'"
    else
        [ -n "$2" ] || usage "$1 takes a folder"
    fi
}
while [ $# -gt 0 ]; do
    case "$1" in
        --help | -h) echo "$USAGE"; exit 0 ;;
        --android) take "$1" "${2:-}" "10|14"; android=$2; shift 2 ;;
        --shape) take "$1" "${2:-}" "vendor|system"; shape=$2; shift 2 ;;
        --arch) take "$1" "${2:-}" "x86_64|armhf"; arch=$2; shift 2 ;;
        --build) take "$1" "${2:-}" ""; build=$2; shift 2 ;;
        --) shift; checker_args=("$@"); break ;;
        -?*) usage "unknown option '$1'" ;;
        *)
            [ -z "$binary" ] || usage "one service binary, not '$binary' and '$1'"
            binary=$1
            shift
            ;;
    esac
done
[ -n "$binary" ] || usage "no service binary given"
if [ "$android" = 14 ] && [ "$shape" = system ]; then
    usage "--shape system is not built on Android 14 (its servicemanager needs libvintf)"
fi

# The binary: an executable ELF file of the chosen architecture (its class and machine).
[ -f "$binary" ] || usage "no file '$binary'"
[ -x "$binary" ] || usage "'$binary' is not executable"
header=()
read -ra header < <(od -An -tx1 -w20 -N20 "$binary") || true
case "$arch" in
    x86_64) want_class=02 want_machine=3e word="64-bit x86-64" ;;
    armhf) want_class=01 want_machine=28 word="32-bit Arm" ;;
esac
if [ ${#header[@]} -lt 20 ] || [ "${header[*]:0:4}" != "7f 45 4c 46" ]; then
    usage "'$binary' is not an ELF program"
elif [ "${header[4]}" != "$want_class" ] || [ "${header[18]}" != "$want_machine" ]; then
    usage "'$binary' is not a $word program (--arch $arch)"
fi

# The guest sees the binary's folder and the build by their physical paths, shared (the guest's
# /tmp is its own: a binary there is seen only so).
binary="$(cd "$(dirname "$binary")" && pwd -P)/$(basename "$binary")"

# The build: a driver build folder of the same version, shape and architecture.
source "$ROOT/scripts/lib/cmake.sh"
if [ -n "$build" ]; then
    [ -f "$build/CMakeCache.txt" ] || usage "--build $build is no configured build folder"
    build="$(cd "$build" && pwd -P)"
    for pair in ZELK_BINDER_TRANSPORT=driver ZELK_ANDROID_VERSION=$android \
                ZELK_BINDER_SHAPE=$shape ZELK_ARCH=$arch; do
        value=$(zelk_cache_value "$build" "${pair%%=*}")
        [ "$value" = "${pair#*=}" ] ||
            usage "--build $build has ${pair%%=*}=$value, not ${pair#*=}"
    done
    preset=""
else
    preset="demo-"
    [ "$android" = 10 ] || preset+="a$android-"
    preset+="driver"
    [ "$arch" = x86_64 ] || preset+="-$arch"
    [ "$shape" = vendor ] || preset+="-$shape"
    build=$(zelk_preset_dir "$preset")
fi
manager=vndservicemanager
[ "$shape" = vendor ] || manager=servicemanager

cd "$ROOT"
if [ -n "$preset" ]; then
    mkdir -p "$ROOT/build"
    zelk_progress "set-up (log: build/setup.log)"
    bash "$ROOT/scripts/setup.sh" > "$ROOT/build/setup.log" 2>&1 ||
        { cat "$ROOT/build/setup.log"; exit 1; }
    zelk_configure "$preset"
    zelk_build_quietly "$preset" --target "$manager" zelk_vm_sepolicy zelksvc-conformance
else
    zelk_progress "building $manager, the VM's policy and zelksvc-conformance in $build"
    cmake --build "$build" -j "$JOBS" --target "$manager" zelk_vm_sepolicy zelksvc-conformance \
        > "$build/check-service-build.log" 2>&1 ||
        { cat "$build/check-service-build.log"; exit 1; }
fi

build="$(cd "$build" && pwd -P)"
zelk_progress "booting the $arch binder VM: Android $android, the $shape shape"
exec bash vm/run.sh --arch "$arch" --timeout 600 --share "$build" --share "$(dirname "$binary")" \
    -- sh tools/zelksvc-conformance/check-in-vm.sh "$build/out" "$binary" "${checker_args[@]}"
