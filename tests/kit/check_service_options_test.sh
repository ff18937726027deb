#!/usr/bin/env bash
# scripts/check-service.sh refuses bad arguments and a binary it cannot run (exit 2, the reason
# and the usage line) before any set-up, build or boot: none of their progress lines appears.
#
#   tests/kit/check_service_options_test.sh
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Fixtures: ELF headers of each architecture (class at byte 4, machine at 18), a script, a file
# that is not executable, and build folders whose caches say other than the options.
elf() { # FILE CLASS MACHINE
    local zeros='\000\000\000\000\000\000\000\000\000'
    # shellcheck disable=SC2059 # the format is built of octal escapes
    printf "\\177ELF\\$2\\001\\001$zeros\\002\\000\\$3\\000" > "$1"
    chmod +x "$1"
}
elf "$work/x86_64" 002 076   # ELFCLASS64, EM_X86_64 (62)
elf "$work/armhf" 001 050    # ELFCLASS32, EM_ARM (40)
elf "$work/class64-arm" 002 050  # each with the other architecture's class or machine
elf "$work/class32-x86" 001 076
printf '#!/bin/sh\n' > "$work/script"
printf '\177ELF' > "$work/short"
: > "$work/empty"
chmod +x "$work/script" "$work/short" "$work/empty"
cp "$work/x86_64" "$work/not-executable"
chmod -x "$work/not-executable"
cache() { # DIR TRANSPORT VERSION SHAPE ARCH
    mkdir -p "$1"
    printf '%s\n' "ZELK_BINDER_TRANSPORT:STRING=$2" "ZELK_ANDROID_VERSION:STRING=$3" \
        "ZELK_BINDER_SHAPE:STRING=$4" "ZELK_ARCH:INTERNAL=$5" > "$1/CMakeCache.txt"
}
cache "$work/inprocess" inprocess 10 vendor x86_64
cache "$work/system" driver 10 system x86_64
cache "$work/a14" driver 14 vendor x86_64
mkdir -p "$work/unconfigured"

# Each case: the arguments (one word, split at blanks) and the reason the refusal gives.
W=$work
cases=(
    "|no service binary given"
    "--android 12 $W/x86_64|--android takes 10 or 14, not '12'"
    "$W/x86_64 --shape|--shape takes vendor or system, not ''"
    "--arch mips $W/x86_64|--arch takes x86_64 or armhf, not 'mips'"
    "--android 14 --shape system $W/x86_64|--shape system is not built on Android 14"
    "--frob $W/x86_64|unknown option '--frob'"
    "$W/x86_64 $W/armhf|one service binary, not '$W/x86_64' and '$W/armhf'"
    "$W/missing|no file '$W/missing'"
    "$W/not-executable|'$W/not-executable' is not executable"
    "$W/script|'$W/script' is not an ELF program"
    "$W/short|'$W/short' is not an ELF program"
    "$W/empty|'$W/empty' is not an ELF program"
    "--arch armhf $W/x86_64|'$W/x86_64' is not a 32-bit Arm program (--arch armhf)"
    "$W/armhf|'$W/armhf' is not a 64-bit x86-64 program (--arch x86_64)"
    "$W/class64-arm|'$W/class64-arm' is not a 64-bit x86-64 program"
    "--arch armhf $W/class64-arm|'$W/class64-arm' is not a 32-bit Arm program"
    "$W/class32-x86|'$W/class32-x86' is not a 64-bit x86-64 program"
    "--arch armhf $W/class32-x86|'$W/class32-x86' is not a 32-bit Arm program"
    "--build $W/unconfigured $W/x86_64|--build $W/unconfigured is no configured build folder"
    "--build $W/inprocess $W/x86_64|has ZELK_BINDER_TRANSPORT=inprocess, not driver"
    "--build $W/system $W/x86_64|has ZELK_BINDER_SHAPE=system, not vendor"
    "--shape system --build $W/a14 $W/x86_64|has ZELK_ANDROID_VERSION=14, not 10"
    "--android 14 --build $W/a14 --arch armhf $W/armhf|has ZELK_ARCH=x86_64, not armhf"
)
failures=0
for entry in "${cases[@]}"; do
    read -ra args <<<"${entry%%|*}"
    reason="${entry#*|}"
    status=0
    output=$(bash "$ROOT/scripts/check-service.sh" "${args[@]}" 2>&1 < /dev/null) || status=$?
    problem=""
    if [ "$status" != 2 ]; then
        problem="exit status $status, not 2"
    elif [[ "$output" != *"$reason"* ]]; then
        problem="no '$reason'"
    elif [[ "$output" != *"usage: scripts/check-service.sh "* ]]; then
        problem="no usage line"
    elif [[ "$output" == *"--- "* ]]; then
        problem="a long step started"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL check-service.sh ${args[*]}: $problem; it printed:"
        printf '%s\n' "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
done

# The only accepted call here: --help, the usage line on stdout.
help=$(bash "$ROOT/scripts/check-service.sh" --help) ||
    { echo "FAIL check-service.sh --help failed"; failures=$((failures + 1)); }
[[ "$help" == "usage: scripts/check-service.sh "* ]] ||
    { echo "FAIL check-service.sh --help printed '$help'"; failures=$((failures + 1)); }

[ "$failures" = 0 ] || exit 1
echo "check-service.sh refused every bad call before any long step"
