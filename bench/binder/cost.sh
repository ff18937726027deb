#!/bin/sh
# Guest side of the exact costs (ctest entry binder.cost): runs zelk_cost_bench under callgrind
# with the switch on and off, 10 and 30 times per operation, each in its own process, then
# bench/binder/cost.py reports the figures per operation and checks them against FIGURES. The
# counts are exact, so short runs give the same figures as long ones; valgrind's start-up, the
# same at any length, cancels in the difference.
# Needs vndservicemanager on /dev/vndbinder (tests/binder/run-in-vm.sh starts it).
#   sh bench/binder/cost.sh PROGRAM OUT FIGURES
# ZELK_COST_UPDATE=1 reports without checking (scripts/cost-baseline.sh then takes
# OUT/figures.tsv as the new FIGURES). ZELK_COST_LENGTHS: the two run lengths (default "10 30").
set -eu
program="${1:?usage: cost.sh PROGRAM OUT FIGURES}" out="${2:?}" figures="${3:?}"
here=$(dirname "$0")
rm -rf "$out"
mkdir -p "$out"
for switch in on off; do
    for n in ${ZELK_COST_LENGTHS:-10 30}; do
        run="$out/$switch-$n"
        valgrind --tool=callgrind --callgrind-out-file="$run" "$program" --switch "$switch" \
            --iterations "$n" > "$run.calls" 2> "$run.log" ||
            { cat "$run.log"; echo "cost.sh: $program --switch $switch failed" >&2; exit 1; }
    done
done
if [ "${ZELK_COST_UPDATE:-0}" = 1 ]; then
    exec python3 "$here/cost.py" "$out"
fi
exec python3 "$here/cost.py" "$out" --check "$figures"
