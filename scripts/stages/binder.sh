#!/usr/bin/env bash
# The real platform: Android 10's libbinder and servicemanagers built from source, and the
# cross-process suite and Android's own binder suites (platform/tests) run against them on the
# kernel's binder driver, in the VM. Each leg is a preset of CMakePresets.json (a test preset
# that inherits vm-leg): its build folder, then `ctest --preset LEG`, whose entries (label
# on-host, tests/binder/OnHost.cmake) check the build and boot the VM of its architecture.
# `cmake --list-presets=test` lists them; today:
#
#   driver               x86-64, the vendor shape (libbinder's vendor variant on /dev/vndbinder
#                        with vndservicemanager), also the VM runner's checks and binder.cost's
#                        guard
#   driver-armhf         the same for 32-bit Arm (the device's architecture), in the Arm VM
#   driver-system        the system shape (the core libbinder on /dev/binder with
#                        servicemanager), x86-64
#   driver-armhf-system  the same in the Arm VM
#   driver-asan-ubsan    the x86-64 suite once more, everything built with AddressSanitizer and
#                        UndefinedBehaviorSanitizer (clang): a report ends its process
#
#   scripts/stages/binder.sh           every leg, side by side where the cores allow
#   scripts/stages/binder.sh LEG...    the named legs
#
# Each leg writes build/test-logs/binder-LEG.log; one at a time, its log streams as it is
# written; side by side, each log is printed whole when its leg ends, and every 30 s
# (ZELK_LEG_REPORT_SECONDS) a line a running leg says how it is doing: the last progress or test
# line of its log. The stage fails when a leg fails, and names it. Interrupted (INT or TERM), it
# ends every leg's processes, qemu included.
#
# ZELK_JOBS: legs at once (default one per 2 of nproc's cores: an x86-64 VM's 2 CPUs, an Arm VM's
# one, and the builds, which run at the legs' start; so one at a time on 2 cores; and no more
# than the available memory holds at 2 GiB a leg: its VM's 1 GiB and its build's share). JOBS (build jobs, default nproc) is shared among
# them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"
# shellcheck source=scripts/lib/memory.sh
source "$ROOT/scripts/lib/memory.sh"
cd "$ROOT"
ME=scripts/stages/binder.sh

# One leg, in a process of its own (see below).
if [ "${1:-}" = --leg ]; then
    echo "--- binder leg $2: $(zelk_preset_dir "$2")"
    zelk_build_and_test "$2"
    exit
fi

# The legs: the test presets that inherit vm-leg, in the file's order.
all_legs=$(zelk_test_presets_of vm-leg)
mapfile -t ALL_LEGS <<<"$all_legs"
legs=("$@")
if [ ${#legs[@]} -eq 0 ]; then legs=("${ALL_LEGS[@]}"); fi
for leg in "${legs[@]}"; do
    [[ " ${ALL_LEGS[*]} " == *" $leg "* ]] ||
        { echo "$ME: unknown leg '$leg' (legs: ${ALL_LEGS[*]})" >&2; exit 2; }
done
[ ${#legs[@]} -gt 0 ] || { echo "$ME: no legs to run"; exit 0; }

if [ -n "${ZELK_JOBS:-}" ]; then
    [[ "$ZELK_JOBS" =~ ^[1-9][0-9]*$ ]] ||
        { echo "$ME: ZELK_JOBS must be a positive whole number: '$ZELK_JOBS'" >&2; exit 2; }
    at_once=$ZELK_JOBS
else
    at_once=$(($(nproc) / 2))
    fit=$(zelk_fit_in_memory 2048)
    at_once=$((fit < at_once ? fit : at_once))
fi
at_once=$((at_once < 1 ? 1 : at_once > ${#legs[@]} ? ${#legs[@]} : at_once))
leg_jobs=$(((JOBS + at_once - 1) / at_once))
LOGS="$ROOT/build/test-logs"
mkdir -p "$LOGS"
echo "--- binder legs: ${legs[*]}; $at_once at once, $leg_jobs build jobs each"

# Each leg runs in a session of its own (setsid), which every process it starts shares: its
# build, its ctest, vm/run.sh and qemu. An interrupted stage ends each session whole: TERM, and
# KILL for what is left after 5 s. (setsid -w: should setsid ever have to fork, it
# still waits for the leg and passes on its status, so a leg never ends early in the stage's
# eyes.)
declare -A LEG_OF=() START=()
stop_legs() {
    local pid tries=0
    if [ -n "${TICK_PID:-}" ]; then kill "$TICK_PID" 2>/dev/null || true; fi
    [ ${#LEG_OF[@]} -gt 0 ] || return 0
    for pid in "${!LEG_OF[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
    for pid in "${!LEG_OF[@]}"; do
        while pkill -0 -s "$pid" 2>/dev/null && [ $tries -lt 50 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        pkill -KILL -s "$pid" 2>/dev/null || true
    done
}
trap stop_legs EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Starts leg $1 in the background, its output to its log; one at a time, the log streams to ours
# as well (a reader that ends with the leg: TAIL_PID).
start_leg() {
    local log="$LOGS/binder-$1.log" pid
    : > "$log"
    JOBS=$leg_jobs setsid -w bash "$0" --leg "$1" > "$log" 2>&1 < /dev/null &
    pid=$!
    LEG_OF[$pid]=$1 START[$pid]=$(date +%s)
    if [ "$at_once" = 1 ]; then
        echo "=== binder leg $1 (log: $log)"
        tail -c +1 -s 0.1 --pid="$pid" -f "$log" &
        TAIL_PID=$!
    else
        echo "--- binder leg $1 started (log: $log)"
    fi
}

# Side by side: a line for each running leg, from its log's last progress line ("--- ") or
# ctest line, the VM's included (which ctest -V prefixes with the host's entry's number, "12: ");
# a ticker (TICK_PID, a sleep) that the wait below also waits for says when.
report_seconds="${ZELK_LEG_REPORT_SECONDS:-30}"
TICK_PID=""
report_legs() {
    local pid line
    for pid in "${!LEG_OF[@]}"; do
        line=$(grep -E '^(--- |([0-9]+: )? *(Start +[0-9]+: |[0-9]+/[0-9]+ Test ))' \
                   "$LOGS/binder-${LEG_OF[$pid]}.log" | tail -n 1 | tr -s ' ') || true
        echo "--- binder leg ${LEG_OF[$pid]}, $(($(date +%s) - START[$pid])) s: ${line:-starting}"
    done
}

failed=() summary=()
next=0
while [ "$next" -lt ${#legs[@]} ] || [ ${#LEG_OF[@]} -gt 0 ]; do
    while [ "$next" -lt ${#legs[@]} ] && [ ${#LEG_OF[@]} -lt "$at_once" ]; do
        start_leg "${legs[next]}"
        next=$((next + 1))
    done
    if [ "$at_once" -gt 1 ] && [ -z "$TICK_PID" ]; then
        sleep "$report_seconds" &
        TICK_PID=$!
    fi
    status=0
    wait -n -p pid "${!LEG_OF[@]}" $TICK_PID || status=$?
    if [ -n "$TICK_PID" ] && [ "$pid" = "$TICK_PID" ]; then
        TICK_PID=""
        report_legs
        continue
    fi
    leg=${LEG_OF[$pid]}
    seconds=$(($(date +%s) - START[$pid]))
    unset "LEG_OF[$pid]"
    if [ "$status" = 0 ]; then
        summary+=("$leg passed ($seconds s)")
    else
        summary+=("$leg FAILED ($seconds s, status $status)")
        failed+=("$leg")
    fi
    if [ "$at_once" = 1 ]; then
        wait "$TAIL_PID" || true
    else
        echo "=== binder leg $leg, its log ($LOGS/binder-$leg.log)"
        cat "$LOGS/binder-$leg.log"
    fi
    echo "=== binder leg ${summary[-1]}"
done

printf -v line '%s, ' "${summary[@]}"
echo "binder stage: ${line%, }"
if [ ${#failed[@]} -ne 0 ]; then
    echo "binder stage: failed legs: ${failed[*]}" >&2
    exit 1
fi
