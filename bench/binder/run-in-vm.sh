#!/bin/sh
# Guest side of the benchmarks on the real driver: enforces the build's SELinux policy (as
# tests/binder/run-in-vm.sh does), starts vndservicemanager on /dev/vndbinder, runs
# zelk_bench_binder in the hint host's test domain with the given Google Benchmark flags, and
# ends the manager by its pid.
#   vm/run.sh --cpus 8 --share BUILD -- sh bench/binder/run-in-vm.sh BUILD [FLAG]...
set -eu
build="${1:?usage: run-in-vm.sh BUILD [FLAG]...}"
shift
selinux_sh="$(cd "$(dirname "$0")" && pwd -P)/../../vm/selinux.sh"
# Run as sh "$selinux_sh": the path stays one word, and $! of a run in the background is the
# program's pid (a shell function there would be a subshell of its own).
sh "$selinux_sh" enforce "$build/selinux"
sh "$selinux_sh" run vndservicemanager "$build/out/vndservicemanager" /dev/vndbinder \
    > "$build/vndservicemanager.log" 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true' EXIT
sh "$selinux_sh" run zelk_test_host "$build/out/zelk_bench_binder" "$@"
