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
#   scripts/demo.sh --preset NAME [ARG]...
#                                       the build of configure preset NAME (demo-*): each of the
#                                       above is one (--binder --arch armhf: demo-driver-armhf)
#   scripts/demo.sh --help              the demo's options and zelk-hint's
#
# Every option is checked before set-up, the build or a boot: a wrong one is a usage error
# (exit 2).
set -euo pipefail
# The checkout's physical path: the binder VM sees the host's files by it, never by a symlink
# that leads there (the guest's /tmp, for one, is a folder of its own).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
ME=scripts/demo.sh

# The demo's own options, one a line: the option, for one that takes a value the values it takes
# (the default first; NAME: a demo preset), then after ": " what it does. Each sets opt_NAME
# (--arch: opt_arch); --arch and --shape need --binder, --preset stands alone.
DEMO_OPTIONS=(
    "--binder: run it in the binder VM, on the kernel's binder driver"
    "--arch x86_64|armhf: with --binder, the architecture built and booted"
    "--shape vendor|system: with --binder, the vendor shape (/dev/vndbinder) or the system one"
    "--android 10|14: the Android platform built from its source (14: the vendor shape only)"
    "--preset NAME: the build is configure preset NAME (a demo-* of CMakePresets.json) instead"
)
# zelk-hint's options, a trailing '=' on those that take a value: checked here, their values by
# zelk-hint's rules (scripts/lib/hint-options.sh), so that a wrong one is found before the build.
HINT_OPTIONS=(--enable --property= --no-service --temperatures= --library=)
# shellcheck source=scripts/lib/hint-options.sh
source "$ROOT/scripts/lib/hint-options.sh"

# The demo's builds: the configure presets named demo-*. Read with grep: the demo checks its
# options before set-up, when python may not be installed yet.
mapfile -t DEMO_PRESETS < <(grep -o '"name": "demo-[^"]*"' "$ROOT/CMakePresets.json" |
                            cut -d'"' -f4 | awk '!seen[$0]++')

# The usage line.
usage_line() {
    local entry words demo=""
    for entry in "${DEMO_OPTIONS[@]}"; do
        read -ra words <<<"${entry%%:*}"
        demo+=" [${words[*]}]"
    done
    echo "usage: $ME$demo [--help] [ZELK_HINT_ARG]..."
}

usage() {
    local hint="" entry
    for entry in "${HINT_OPTIONS[@]}"; do
        hint+=" ${entry%=}"
        if [[ "$entry" == *= ]]; then hint+=" VALUE"; fi
    done
    echo "$ME: $1" >&2
    echo "$(usage_line)   (zelk-hint's options:$hint; --help shows more)" >&2
    exit 2
}

help() {
    local entry form
    usage_line
    echo "Builds and runs zelk-hint, the hint host demo: in process, or in the binder VM."
    echo
    echo "The demo's options:"
    for entry in "${DEMO_OPTIONS[@]}"; do
        form="${entry%%:*}"
        printf '  %-24s %s\n' "$form" "${entry#*: }"
    done
    printf '  %-24s %s\n' "--help, -h" "show this help"
    echo
    echo "The other arguments are zelk-hint's, passed on:"
    echo
    cat "$ROOT/tools/zelk-hint/usage.txt"
    exit 0
}

# Sets the demo options' variables and hint_args, zelk-hint's arguments in their order.
parse_options() {
    local entry words form arg name values value message given=() others verb
    for entry in "${DEMO_OPTIONS[@]}"; do
        read -ra words <<<"${entry%%:*}"
        name="opt_${words[0]#--}"
        values="${words[1]:-}"
        [ "$values" != NAME ] || values=""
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
        if [ "$arg" = --help ] || [ "$arg" = -h ]; then help; fi
        words=()
        for entry in "${DEMO_OPTIONS[@]}"; do
            read -ra form <<<"${entry%%:*}"
            if [ "${form[0]}" = "$arg" ]; then words=("${form[@]}"); fi
        done
        if [ ${#words[@]} -gt 0 ]; then
            name="opt_${arg#--}"
            name="${name//-/_}"
            given+=("$arg")
            if [ ${#words[@]} = 1 ]; then
                printf -v "$name" yes
            elif [ "${words[1]}" = NAME ]; then
                if [ $# = 0 ] || [[ " ${DEMO_PRESETS[*]} " != *" $1 "* ]]; then
                    usage "$arg takes one of ${DEMO_PRESETS[*]}, not '${1:-}'"
                fi
                printf -v "$name" %s "$1"
                shift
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
            if [[ "$arg" == *=* ]]; then
                value="${arg#*=}"
            else
                [ $# -gt 0 ] || usage "option '$arg' needs a value"
                value="$1"
                hint_args+=("$1")
                shift
            fi
            message=$(zelk_hint_value_error "${arg%%=*}" "$value")
            [ -z "$message" ] || usage "$message"
        elif [[ " ${HINT_OPTIONS[*]} " == *" $arg "* ]]; then
            hint_args+=("$arg")
        else
            usage "unknown option '$arg'"
        fi
    done
    # --preset first, and all that go without it at once: it leaves no place to the demo's
    # other options, --binder included.
    others=()
    for arg in "${given[@]}"; do [ "$arg" = --preset ] || others+=("$arg"); done
    if [ -n "$opt_preset" ] && [ ${#others[@]} -gt 0 ]; then
        verb="goes"
        [ ${#others[@]} = 1 ] || verb="go"
        usage "--preset names the whole build: ${others[*]} $verb without it"
    fi
    for arg in "${given[@]}"; do
        case "$arg" in
            --binder | --android | --preset) ;;
            *) [ "$opt_binder" = yes ] || usage "$arg needs --binder" ;;
        esac
    done
    if [ "$opt_android" = 14 ] && [ "$opt_shape" = system ]; then
        usage "--shape system is not built on Android 14 (its servicemanager needs libvintf)"
    fi
}
parse_options "$@"

# The build's preset: demo-[a14-]inprocess, or demo-[a14-]driver[-armhf][-system].
preset="$opt_preset"
if [ -z "$preset" ]; then
    preset="demo-"
    [ "$opt_android" = 10 ] || preset+="a$opt_android-"
    if [ "$opt_binder" = yes ]; then
        preset+="driver"
        [ "$opt_arch" = x86_64 ] || preset+="-$opt_arch"
        [ "$opt_shape" = vendor ] || preset+="-$opt_shape"
    else
        preset+="inprocess"
    fi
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
zelk_configure "$preset"
zelk_build_quietly "$preset"
# What the build is, its cache says.
BUILD=$(zelk_preset_dir "$preset")
if [ "$(zelk_cache_value "$BUILD" ZELK_BINDER_TRANSPORT)" != driver ]; then
    exec "$BUILD/out/zelk-hint" "${hint_args[@]}"
fi
# The guest reaches the build by the one physical path it is shared at.
BUILD="$(cd "$BUILD" && pwd -P)"
arch=$(zelk_cache_value "$BUILD" ZELK_ARCH)
exec bash vm/run.sh --arch "$arch" --timeout 300 --share "$BUILD" -- \
    sh tools/zelk-hint/binder-demo.sh "$BUILD/out" "${hint_args[@]}"
