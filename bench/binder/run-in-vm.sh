#!/bin/sh
# Guest side of the benchmarks on the real driver: starts vndservicemanager on /dev/vndbinder,
# runs zelk_bench_binder with the given Google Benchmark flags, and ends the manager by its pid.
#   vm/run.sh --cpus 8 --share BUILD -- sh bench/binder/run-in-vm.sh BUILD [FLAG]...
set -eu
build="${1:?usage: run-in-vm.sh BUILD [FLAG]...}"
shift
"$build/out/vndservicemanager" /dev/vndbinder > "$build/vndservicemanager.log" 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true' EXIT
"$build/out/zelk_bench_binder" "$@"
