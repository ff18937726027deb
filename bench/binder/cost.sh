#!/bin/sh
# Guest side of the exact costs (ctest entry binder.cost): runs zelk_cost_bench under callgrind
# with the switch on and off, 100 and 300 times per operation, each in its own process, then
# bench/binder/cost.py reports the figures per operation and checks them against FIGURES.
# Needs vndservicemanager on /dev/vndbinder (tests/binder/run-in-vm.sh starts it).
#   sh bench/binder/cost.sh PROGRAM OUT FIGURES
# ZELK_COST_UPDATE=1 reports without checking (scripts/cost-baseline.sh then takes
# OUT/figures.tsv as the new FIGURES). ZELK_COST_AGAINST=OTHER also compares the library's figures
# with another platform version's (cost.py --against). ZELK_COST_LENGTHS: the two run lengths
# (default "100 300"). Shorter runs do not give the same figures: glibc's malloc consolidates its free
# chunks at a few points of a run, thousands of instructions each time, and the shorter the
# difference of the lengths, the more of that lands on each operation (490 instructions on
# lib/temperature/1024 at 10 and 30).
#
# Each run registers "zelksvc", and the no-service case needs the name absent, so the runs
# cannot share a servicemanager. They run in two lanes side by side: the longest run on
# /dev/vndbinder, the other three one after another in a mount namespace where /dev/hwbinder,
# with a servicemanager of its own, stands in for /dev/vndbinder. The client's instruction
# counts do not depend on the device or on what else runs.
set -eu
profile() { # SWITCH-N: one run, as OUT/SWITCH-N with its binder calls and log beside it
    run="$out/$1"
    valgrind --tool=callgrind --callgrind-out-file="$run" "$program" --switch "${1%-*}" \
        --iterations "${1#*-}" > "$run.calls" 2> "$run.log" ||
        { cat "$run.log"; echo "cost.sh: $program --switch ${1%-*} failed" >&2; return 1; }
}

# Runs a servicemanager: under SELinux only vndservicemanager's domain may become the context
# manager.
in_manager_domain() {
    if [ "$(cat /sys/fs/selinux/enforce 2>/dev/null)" = 1 ]; then
        sh "$(dirname "$0")/../../vm/selinux.sh" run vndservicemanager "$@"
    else
        "$@"
    fi
}

if [ "${1:-}" = --lane ]; then
    # The second lane: --lane DEVICE PROGRAM OUT SWITCH-N...
    device="$2" program="$3" out="$4"
    shift 4
    mount --bind "$device" /dev/vndbinder
    # Ready long before the first client gets past valgrind's start-up.
    in_manager_domain "$(dirname "$program")/vndservicemanager" /dev/vndbinder \
        > "$out/lane-manager.log" 2>&1 &
    manager=$!
    trap 'kill "$manager" 2>/dev/null || true' EXIT
    for run in "$@"; do profile "$run"; done
    exit
fi

program="${1:?usage: cost.sh PROGRAM OUT FIGURES}" out="${2:?}" figures="${3:?}"
here=$(dirname "$0")
rm -rf "$out"
mkdir -p "$out"
# shellcheck disable=SC2086 # two words
set -- ${ZELK_COST_LENGTHS:-100 300}
short="$1" long="$2"
unshare -m sh "$0" --lane /dev/hwbinder "$program" "$out" "on-$short" "off-$short" "off-$long" &
lane=$!
status=0
profile "on-$long" || status=1
wait "$lane" || status=1
[ "$status" = 0 ] || exit 1

# ZELK_COST_AGAINST: another platform version's figures, reported beside these (as the
# positional parameters: the path may hold blanks).
set --
if [ -n "${ZELK_COST_AGAINST:-}" ]; then set -- --against "$ZELK_COST_AGAINST"; fi
if [ "${ZELK_COST_UPDATE:-0}" = 1 ]; then
    exec python3 "$here/cost.py" "$out" "$@"
fi
exec python3 "$here/cost.py" "$out" --check "$figures" "$@"
