#!/usr/bin/env bash
# shellcheck disable=SC2154 # the opt_* variables are set through printf -v
# The main job: installs what is missing, builds, and runs the hint host demo (zelk-hint).
# Arguments other than the demo's own options are passed to zelk-hint; with none it sends one
# sample hint with the switch on.
#
#   scripts/demo.sh [ARG]...            in process: Android 10's libbinder with local binders only
#   scripts/demo.sh --binder [ARG]...   the same in the binder VM: Android 10's vndservicemanager,
#                                       the zelksvc-service process and zelk-hint, on the
#                                       kernel's binder driver
#   scripts/demo.sh --binder --arch armhf [ARG]...
#                                       the same built for 32-bit Arm, the device's architecture,
#                                       in the 32-bit Arm binder VM
#   scripts/demo.sh --android 14 [--binder] [ARG]...
#                                       the same on Android 14's platform, built from its source
#                                       (the default is Android 10's); the vendor shape only
#   scripts/demo.sh --binder --shape system [ARG]...
#                                       the system shape: the same source built on libbinder's
#                                       core variant, on /dev/binder with servicemanager, under
#                                       the platform policy (the default, vendor, is the vendor
#                                       library on /dev/vndbinder with vndservicemanager)
#
# Every option is checked before set-up, the build or a boot: a wrong one is a usage error
# (exit 2).
set -euo pipefail
# The checkout's physical path: the binder VM sees the host's files by it, never by a symlink
# that leads there (the guest's /tmp, for one, is a folder of its own).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
ME=scripts/demo.sh

# The demo's own options, one a line: the option, then for one that takes a value the values it
# takes, the default first. Each sets opt_NAME (--arch: opt_arch); each but --binder and
# --android needs --binder.
DEMO_OPTIONS=(
    "--binder"
    "--arch x86_64|armhf"
    "--shape vendor|system"
    "--android 10|14"
)
# zelk-hint's options, a trailing '=' on those that take a value: checked here, so that a wrong
# one is found before the build; zelk-hint checks their values.
HINT_OPTIONS=(--enable --property= --no-service --temperatures= --library= --help -h)

usage() {
    local entry words demo="" hint=""
    for entry in "${DEMO_OPTIONS[@]}"; do
        read -ra words <<<"$entry"
        demo+=" [${words[*]}]"
    done
    for entry in "${HINT_OPTIONS[@]}"; do
        hint+=" ${entry%=}"
        if [[ "$entry" == *= ]]; then hint+=" VALUE"; fi
    done
    echo "$ME: $1" >&2
    echo "usage: $ME$demo [ZELK_HINT_ARG]...   (zelk-hint's options:$hint)" >&2
    exit 2
}

# Sets the demo options' variables and hint_args, zelk-hint's arguments in their order.
parse_options() {
    local entry words arg name values given=()
    for entry in "${DEMO_OPTIONS[@]}"; do
        read -ra words <<<"$entry"
        name="opt_${words[0]#--}"
        values="${words[1]:-}"
        printf -v "${name//-/_}" %s "${values%%|*}"
    done
    hint_args=()
    while [ $# -gt 0 ]; do
        arg="$1"
        shift
        if [ "$arg" = -- ]; then
            hint_args+=(-- "$@")
            break
        fi
        words=()
        for entry in "${DEMO_OPTIONS[@]}"; do
            if [ "${entry%% *}" = "$arg" ]; then read -ra words <<<"$entry"; fi
        done
        if [ ${#words[@]} -gt 0 ]; then
            name="opt_${arg#--}"
            name="${name//-/_}"
            given+=("$arg")
            if [ ${#words[@]} = 1 ]; then
                printf -v "$name" yes
            elif [ $# -gt 0 ] && [[ "|${words[1]}|" == *"|$1|"* ]]; then
                printf -v "$name" %s "$1"
                shift
            else
                usage "$arg takes ${words[1]//|/ or }, not '${1:-}'"
            fi
        elif [[ "$arg" != -?* ]]; then
            hint_args+=("$arg")
        elif [[ " ${HINT_OPTIONS[*]} " == *" ${arg%%=*}= "* ]]; then
            # Its value is in the same word (--property=K=V) or the next, whatever that looks
            # like (--temperatures -0,1).
            hint_args+=("$arg")
            if [[ "$arg" != *=* ]]; then
                [ $# -gt 0 ] || usage "option '$arg' needs a value"
                hint_args+=("$1")
                shift
            fi
        elif [[ " ${HINT_OPTIONS[*]} " == *" $arg "* ]]; then
            hint_args+=("$arg")
        else
            usage "unknown option '$arg'"
        fi
    done
    for arg in "${given[@]}"; do
        [ "$arg" = --binder ] || [ "$arg" = --android ] || [ "$opt_binder" = yes ] ||
            usage "$arg needs --binder"
    done
    if [ "$opt_android" = 14 ] && [ "$opt_shape" = system ]; then
        usage "--shape system is not built on Android 14 (its servicemanager needs libvintf)"
    fi
}
parse_options "$@"

transport=inprocess
if [ "$opt_binder" = yes ]; then transport=driver; fi
BUILD="$ROOT/build/demo-$transport"
cross=()
if [ "$opt_arch" = armhf ]; then
    BUILD="$BUILD-armhf"
    cross=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake")
fi
if [ "$opt_android" != 10 ]; then
    BUILD="$BUILD-android$opt_android"
    # Android 14's platform builds with clang and libc++ only (the armhf toolchain uses them).
    if [ "$opt_arch" = x86_64 ]; then
        cross=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-x86_64-libcxx.cmake")
    fi
fi
shape=()
if [ "$opt_shape" = system ]; then
    BUILD="$BUILD-system"
    shape=(-DZELK_BINDER_SHAPE=system)
fi

# From the physical path: cmake takes a build folder's paths (and its programs' RUNPATH) from
# the logical working folder when that leads to the same place.
cd "$ROOT"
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
    -DZELK_BINDER_TRANSPORT="$transport" -DZELK_ANDROID_VERSION="$opt_android" "${cross[@]}" \
    "${shape[@]}"
zelk_build_quietly "$BUILD"
if [ "$transport" = inprocess ]; then
    exec "$BUILD/out/zelk-hint" "${hint_args[@]}"
fi
# The guest reaches the build by the one physical path it is shared at.
BUILD="$(cd "$BUILD" && pwd -P)"
exec bash vm/run.sh --arch "$opt_arch" --timeout 300 --share "$BUILD" -- \
    sh tools/zelk-hint/binder-demo.sh "$BUILD/out" "${hint_args[@]}"
