#!/usr/bin/env bash
# Builds the benchmarks and runs each once, briefly, so that they keep building and running.
# Times are not judged here: scripts/bench.sh measures.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"
BUILD=$(zelk_preset_dir bench-ci)
OUT="$BUILD/out"

zelk_configure bench-ci
zelk_build_quietly bench-ci

rm -f "$BUILD"/smoke-*.json
flags=(--benchmark_min_time=0.01 --benchmark_repetitions=1 --benchmark_color=false)
for program in zelk_bench_hint_off zelk_bench_hint_on zelk_bench_tokenizer \
               zelk_bench_temperature zelk_bench_threads; do
    echo "--- $program"
    "$OUT/$program" "${flags[@]}" --benchmark_out="$BUILD/smoke-$program.json" \
        --benchmark_out_format=json > "$BUILD/smoke.log" 2>&1 ||
        { cat "$BUILD/smoke.log"; echo "bench stage: $program failed" >&2; exit 1; }
done
# Every comparison must have produced its row: verdicts.py fails on a missing figure or a
# benchmark that reported an error.
/usr/bin/python3 "$ROOT/bench/verdicts.py" inprocess "$BUILD"/smoke-*.json

# The benchmarks on the real driver, once each in the binder VM (about 30 s on 2 cores, the
# platform's build included). verdicts.py fails when a benchmark failed or a figure is missing.
BINDER_BUILD=$(zelk_preset_dir bench-ci-driver)
zelk_configure bench-ci-driver
zelk_build_quietly bench-ci-driver
echo "--- zelk_bench_binder, in the binder VM"
json="$BINDER_BUILD/smoke.json"
rm -f "$json"
(cd "$ROOT" && bash vm/run.sh --share "$BINDER_BUILD" -- sh bench/binder/run-in-vm.sh \
    "$BINDER_BUILD" "${flags[@]}" --benchmark_out="$json" --benchmark_out_format=json) \
    > "$BINDER_BUILD/smoke.log" 2>&1 || { cat "$BINDER_BUILD/smoke.log"; exit 1; }
/usr/bin/python3 "$ROOT/bench/verdicts.py" binder "$json"
