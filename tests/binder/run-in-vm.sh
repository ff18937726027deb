#!/bin/sh
# Guest side of the cross-process suite: starts vndservicemanager on /dev/vndbinder as the
# context manager, runs the android10 build's ctest entries one at a time against it, and ends
# it by its pid. Runs inside the binder VM, with BUILD shared writable:
#
#   vm/run.sh --share BUILD -- sh tests/binder/run-in-vm.sh BUILD [CTEST_ARG]...
set -eu
build="${1:?usage: run-in-vm.sh BUILD [CTEST_ARG]...}"
shift
device=/dev/vndbinder
[ -e "$device" ] || { echo "run-in-vm.sh: no $device here (run it in the binder VM)" >&2; exit 2; }

"$build/out/vndservicemanager" "$device" > "$build/vndservicemanager.log" 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true' EXIT

export ZELK_BINDER_SCRATCH="$build/scratch"
rm -rf "$ZELK_BINDER_SCRATCH"
mkdir -p "$ZELK_BINDER_SCRATCH"
# Serial: every test talks to the one servicemanager and the one "zelksvc" name.
ctest --test-dir "$build" --output-on-failure --timeout 300 "$@"
