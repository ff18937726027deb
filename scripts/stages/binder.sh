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
# One at a time, a leg is two steps: its build, then its VM run. The builds run one after another
# from the start, idle-class, beside the VM runs, on what the guests leave idle (a TCG guest
# leaves much of its cores, the Arm guest has one CPU); the VM runs take turns in the legs'
# order, each once its leg is built. The runs beside a build are slowed, so part of the builds'
# time is won: about half (a 59 s build beside the driver leg's VM made its run 35 s longer).
#
# ZELK_JOBS: legs at once (default one per 2 of nproc's cores: an x86-64 VM's 2 CPUs, an Arm VM's
# one, and the builds, which run at the legs' start; so one at a time on 2 cores; and no more
# than the available memory holds at 2 GiB a leg: its VM's 1 GiB and its build's share). JOBS
# (build jobs, default nproc) is shared among them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"
# shellcheck source=scripts/lib/memory.sh
source "$ROOT/scripts/lib/memory.sh"
cd "$ROOT"
ME=scripts/stages/binder.sh

# One leg, or one of its steps, in a process of its own (see below).
case "${1:-}" in
    --leg | --build)
        echo "--- binder leg $2: $(zelk_preset_dir "$2")"
        zelk_build "$2"
        if [ "$1" = --leg ]; then zelk_test "$2"; fi
        exit ;;
    --test) zelk_test "$2"; exit ;;
esac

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

# Each step runs in a session of its own (setsid), which every process it starts shares: its
# build, its ctest, vm/run.sh and qemu. An interrupted stage ends each session whole: TERM, and
# KILL for what is left after 5 s. (setsid -w: should setsid ever have to fork, it
# still waits for the step and passes on its status, so a step never ends early in the stage's
# eyes.)
# By step: its leg, its kind and when it started; by leg: the time its steps took (a leg's time,
# its wait for the VM left out) and its verdict once it has ended.
declare -A LEG_OF=() STEP_OF=() START=() SPENT=() DONE=()
SHOW_PID="" TAIL_PID=""
stop_legs() {
    local pid tries=0
    if [ -n "${TICK_PID:-}" ]; then kill "$TICK_PID" 2>/dev/null || true; fi
    [ -z "$SHOW_PID" ] || kill "$SHOW_PID" 2>/dev/null || true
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

log_of() { echo "$LOGS/binder-$1.log"; }

# Starts step $2 (leg, build or test) of leg $1 in the background, its output to the leg's log.
STARTED=()
start_step() {
    local log pid idle=()
    log=$(log_of "$1")
    if [ "$2" != test ]; then : > "$log"; fi
    # A build beside another leg's VM run gives way to it: binder.cross_process took 4 s alone,
    # 31 s beside a niced build and 18 s beside an idle-class one.
    if [ "$2" = build ]; then idle=(chrt --idle 0); fi
    JOBS=$leg_jobs "${idle[@]}" setsid -w bash "$0" "--$2" "$1" >> "$log" 2>&1 < /dev/null &
    pid=$!
    LEG_OF[$pid]=$1 STEP_OF[$pid]=$2 START[$pid]=$(date +%s)
    if [ "$2" != test ]; then
        STARTED+=("$1")
        if [ "$at_once" != 1 ]; then echo "--- binder leg $1 started (log: $log)"; fi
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
                   "$(log_of "${LEG_OF[$pid]}")" | tail -n 1 | tr -s ' ') || true
        echo "--- binder leg ${LEG_OF[$pid]}, $(($(date +%s) - START[$pid])) s: ${line:-starting}"
    done
}

# One at a time, the legs' logs stream in the legs' order: the first leg not yet shown streams
# from its start until it has ended (a reader that ends when SHOW_PID does), and its verdict
# follows. Side by side, a leg's log is printed whole when it ends.
shown=0
show_legs() {
    local leg
    while [ "$shown" -lt ${#legs[@]} ]; do
        leg=${legs[shown]}
        if [ -z "$TAIL_PID" ]; then
            [[ " ${STARTED[*]} " == *" $leg "* ]] || return 0
            echo "=== binder leg $leg (log: $(log_of "$leg"))"
            setpriv --pdeathsig TERM -- sleep 1000000 &
            SHOW_PID=$!
            tail -c +1 -s 0.1 --pid="$SHOW_PID" -f "$(log_of "$leg")" &
            TAIL_PID=$!
        fi
        [ -n "${DONE[$leg]:-}" ] || return 0
        kill "$SHOW_PID" 2>/dev/null || true
        wait "$SHOW_PID" "$TAIL_PID" 2>/dev/null || true
        SHOW_PID="" TAIL_PID=""
        echo "=== binder leg ${DONE[$leg]}"
        shown=$((shown + 1))
    done
}

# Leg $1 ended with status $2.
leg_ended() {
    local verdict
    if [ "$2" = 0 ]; then
        verdict="$1 passed (${SPENT[$1]} s)"
    else
        verdict="$1 FAILED (${SPENT[$1]} s, status $2)"
        failed+=("$1")
    fi
    DONE[$1]=$verdict
    summary+=("$verdict")
    if [ "$at_once" != 1 ]; then
        echo "=== binder leg $1, its log ($(log_of "$1"))"
        cat "$(log_of "$1")"
        echo "=== binder leg $verdict"
    fi
}

# Whether a step of kind $1 runs now.
step_runs() {
    local pid
    for pid in "${!STEP_OF[@]}"; do [ "${STEP_OF[$pid]}" != "$1" ] || return 0; done
    return 1
}

# One at a time: the built legs' tests in turn, and beside them the builds, one after another.
# Side by side: up to at_once legs, each built and tested in one step.
failed=() summary=() built=()
next=0
while [ "$next" -lt ${#legs[@]} ] || [ ${#LEG_OF[@]} -gt 0 ] || [ ${#built[@]} -gt 0 ]; do
    if [ "$at_once" = 1 ]; then
        if [ ${#built[@]} -gt 0 ] && ! step_runs test; then
            start_step "${built[0]}" test
            built=("${built[@]:1}")
        fi
        if [ "$next" -lt ${#legs[@]} ] && ! step_runs build; then
            start_step "${legs[next]}" build
            next=$((next + 1))
        fi
        show_legs
    else
        while [ "$next" -lt ${#legs[@]} ] && [ ${#LEG_OF[@]} -lt "$at_once" ]; do
            start_step "${legs[next]}" leg
            next=$((next + 1))
        done
    fi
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
    leg=${LEG_OF[$pid]} step=${STEP_OF[$pid]}
    SPENT[$leg]=$((${SPENT[$leg]:-0} + $(date +%s) - START[$pid]))
    unset "LEG_OF[$pid]" "STEP_OF[$pid]"
    if [ "$step" = build ] && [ "$status" = 0 ]; then
        built+=("$leg")
    else
        leg_ended "$leg" "$status"
    fi
    if [ "$at_once" = 1 ]; then show_legs; fi
done

printf -v line '%s, ' "${summary[@]}"
echo "binder stage: ${line%, }"
if [ ${#failed[@]} -ne 0 ]; then
    echo "binder stage: failed legs: ${failed[*]}" >&2
    exit 1
fi
