#!/usr/bin/env bash
# scripts/stages/binder.sh's own logic, its legs stood in by a stub of scripts/lib/cmake.sh: the
# legs are the test presets that inherit vm-leg, an unknown one is refused, a failed leg fails the
# stage and is named, and an interrupted stage (INT or TERM; legs side by side, one at a time, or
# one named) leaves none of its legs' processes behind: neither the leg, nor its "qemu", nor a
# process that ignores TERM.
# Prints a line per case; exits 1 when any failed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
while IFS= read -r name; do unset "$name"; done < <(compgen -e | grep '^ZELK_' || true)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

CHECKOUT="$WORK/checkout"
mkdir -p "$CHECKOUT/scripts/stages" "$CHECKOUT/scripts/lib" "$WORK/bin"
cp "$ROOT/scripts/stages/binder.sh" "$CHECKOUT/scripts/stages/"
cp "$ROOT/scripts/lib/memory.sh" "$ROOT/scripts/lib/progress.sh" "$ROOT/scripts/lib/presets.sh" \
    "$CHECKOUT/scripts/lib/"
# Two legs, one through a base of its own, and a test preset that is no leg.
cat > "$CHECKOUT/CMakePresets.json" <<'JSON'
{
    "version": 6,
    "testPresets": [
        {"name": "vm-leg", "hidden": true},
        {"name": "arm-leg", "hidden": true, "inherits": ["vm-leg"]},
        {"name": "host", "configurePreset": "host"},
        {"name": "leg-x", "configurePreset": "leg-x", "inherits": ["vm-leg"]},
        {"name": "leg-arm", "configurePreset": "leg-arm", "inherits": ["arm-leg"]}
    ]
}
JSON
# qemu as ps shows it: a copy of sleep by that name.
cp "$(command -v sleep)" "$WORK/bin/qemu-system-x86_64"
# A leg's build and its test, each noted in STEPS when it starts and when it ends, with its
# scheduling policy: with LEG_MODE slow each takes 1 s; with build-fail-LEG that leg's build
# fails. The test: with LEG_MODE progress it prints a progress line and takes 2.5 s; with hang
# it starts "qemu" and a process that ignores TERM, writes the three pids to PIDS and waits; with
# fail-LEG that leg fails; otherwise it passes.
cat > "$CHECKOUT/scripts/lib/cmake.sh" <<'STUB'
source "$ROOT/scripts/lib/progress.sh"
source "$ROOT/scripts/lib/presets.sh"
JOBS="${JOBS:-1}"
zelk_preset_dir() { echo "$ROOT/build/$1"; }
step() { # WHAT LEG
    echo "$1 $2 $(chrt -p "$BASHPID" | sed -n 's/.*policy: //p')" >> "$STEPS"
    if [ "$LEG_MODE" = slow ]; then sleep 1; fi
}
zelk_build() {
    step build-start "$1"
    if [ "$LEG_MODE" = "build-fail-$1" ]; then echo "leg $1 not built"; return 4; fi
    step build-end "$1"
}
zelk_test() {
    step test-start "$1"
    case "$LEG_MODE" in
        hang)
            "$FAKE_QEMU" 1000 &
            echo $! >> "$PIDS"
            (trap '' TERM; exec sleep 1000) &
            echo $! >> "$PIDS"
            echo "$BASHPID" >> "$PIDS"
            wait ;;
        "fail-$1") echo "leg $1 failing"; return 3 ;;
        progress) echo "--- building build/$1: 50%"; sleep 2.5; echo "leg $1 passing" ;;
        *) echo "leg $1 passing" ;;
    esac
    step test-end "$1"
}
STUB
export FAKE_QEMU="$WORK/bin/qemu-system-x86_64" PIDS="$WORK/pids" STEPS="$WORK/steps"

# shellcheck source=tests/scripts/report.sh
source "$ROOT/tests/scripts/report.sh"
# Runs the stage with LEG_MODE $1 and the legs that follow; sets status and out.
run_stage() {
    local mode="$1"
    shift
    status=0
    : > "$STEPS"
    out=$(LEG_MODE=$mode bash "$CHECKOUT/scripts/stages/binder.sh" "$@" 2>&1) || status=$?
}

run_stage pass
report "every leg by default, in the file's order" \
    "$([[ "$out" == *"--- binder legs: leg-x leg-arm;"* ]] && [ "$status" = 0 ] && echo yes)" \
    "     status $status: $out"
run_stage pass leg-x host
report "a test preset that is no leg is refused" \
    "$([[ "$out" == *"unknown leg 'host' (legs: leg-x leg-arm)"* ]] && [ "$status" = 2 ] &&
       echo yes)" "     status $status: $out"
for jobs in 1 2; do
    ZELK_JOBS=$jobs run_stage fail-leg-x
    report "a failed leg fails the stage, named ($jobs at once)" \
        "$([[ "$out" == *"failed legs: leg-x"* ]] && [[ "$out" == *"leg leg-x failing"* ]] &&
           [[ "$out" == *"leg-arm passed"* ]] && [ "$status" = 1 ] && echo yes)" \
        "     status $status: $out"
done

# Side by side, the stage says how each running leg is doing, a line a leg per period (here 1 s)
# with its log's last progress line; one at a time, the log itself streams instead.
for jobs in 2 1; do
    ZELK_JOBS=$jobs ZELK_LEG_REPORT_SECONDS=1 run_stage progress
    ok=yes
    for leg in leg-x leg-arm; do
        progress="^--- binder leg $leg, [0-9]* s: --- building build/$leg: 50%$"
        lines=$(grep -c "$progress" <<< "$out" || true)
        if [ "$jobs" = 2 ]; then
            [ "$lines" -ge 1 ] && [ "$lines" -le 3 ] || ok=no
        else
            [ "$lines" = 0 ] || ok=no
        fi
    done
    report "how each leg is doing, $jobs at once" "$([ "$status" = 0 ] && echo $ok)" \
        "     status $status: $out"
done

# One at a time, the next leg builds (idle-class) while this one's test runs; the tests take
# turns in the legs' order, and so do the builds, one after another. Prints what is wrong with
# STEPS for legs $1, then $2.
steps_wrong() { # FIRST SECOND
    local -A at=()
    local n=0 what leg policy
    while read -r what leg policy; do
        n=$((n + 1))
        at[$what-$leg]=$n
        case "$what" in
            build-*) [ "$policy" = SCHED_IDLE ] || echo "$what $leg not idle-class" ;;
            *) [ "$policy" = SCHED_OTHER ] || echo "$what $leg $policy" ;;
        esac
    done < "$STEPS"
    [ "$n" = 8 ] || echo "$n steps"
    [ "${at[build-end-$1]:-9}" -lt "${at[build-start-$2]:-0}" ] || echo "the builds overlap"
    [ "${at[build-end-$1]:-9}" -lt "${at[test-start-$1]:-0}" ] || echo "$1 tested unbuilt"
    [ "${at[build-start-$2]:-9}" -lt "${at[test-end-$1]:-0}" ] || echo "$2 built after $1's test"
    [ "${at[test-end-$1]:-9}" -lt "${at[test-start-$2]:-0}" ] || echo "the tests overlap"
}
for order in "leg-x leg-arm" "leg-arm leg-x"; do
    read -r first second <<< "$order"
    ZELK_JOBS=1 run_stage slow "$first" "$second"
    wrong=$(steps_wrong "$first" "$second")
    report "one at a time, legs $order: the next leg builds beside this one's test" \
        "$([ -z "$wrong" ] && [ "$status" = 0 ] &&
           [[ "$out" == *"=== binder leg $first (log:"*"leg $first passing"*"$first passed"* ]] &&
           [[ "$out" == *"passed"*"=== binder leg $second (log:"*"leg $second passing"* ]] &&
           [[ "$out" == *"=== binder leg $second passed"* ]] && echo yes)" \
        "     status $status, $wrong, steps: $(paste -sd, "$STEPS")
     $out"
done
# A leg whose build fails has no test, and the others still run.
ZELK_JOBS=1 run_stage build-fail-leg-x
report "one at a time, a leg whose build fails is not tested, and named" \
    "$([[ "$out" == *"leg leg-x not built"*"leg-x FAILED"* ]] &&
       [[ "$out" == *"leg-arm passed"* ]] && ! grep -q "test-start leg-x" "$STEPS" &&
       grep -q "test-end leg-arm" "$STEPS" &&
       [ "$status" = 1 ] && echo yes)" "     status $status: $out"

# Whether process $1 still runs (a zombie does not: it only waits for its parent).
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ "$state" != Z* ]]
}
# Interrupts the stage with signal $1 once every leg's processes run, ZELK_JOBS $2, the legs
# after: the stage ends with 128 + the signal's number, and nothing it started still runs.
interrupted() { # SIGNAL JOBS LEG...
    local signal="$1" jobs="$2" pid tries=0 expected status=0 left=()
    shift 2
    : > "$PIDS"
    # A shell's background job ignores INT: the stage gets INT's default back, as from a terminal.
    ZELK_JOBS=$jobs LEG_MODE=hang env --default-signal=INT \
        bash "$CHECKOUT/scripts/stages/binder.sh" "$@" > "$WORK/stage.log" 2>&1 &
    pid=$!
    expected=$((3 * (jobs < $# ? jobs : $#)))
    until [ "$(wc -l < "$PIDS")" -ge "$expected" ] || [ $tries -gt 300 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    kill -s "$signal" "$pid"
    wait "$pid" || status=$?
    sleep 0.2
    while read -r leftover; do
        if running "$leftover"; then left+=("$leftover"); fi
    done < "$PIDS"
    report "ended by $signal, $jobs at once, legs $*: no process left" \
        "$([ ${#left[@]} = 0 ] && [ "$(wc -l < "$PIDS")" = "$expected" ] &&
           [ "$status" = $((128 + $(kill -l "$signal"))) ] && echo yes)" \
        "     status $status, still running: $(ps -o pid=,args= -p "${left[*]:-1}" || true)
     $(cat "$WORK/stage.log")"
    for leftover in "${left[@]}"; do kill -KILL "$leftover" 2>/dev/null || true; done
}
interrupted TERM 2 leg-x leg-arm
interrupted INT 2 leg-x leg-arm
interrupted TERM 1 leg-x leg-arm
interrupted INT 1 leg-x leg-arm
interrupted TERM 1 leg-arm
exit $failed
