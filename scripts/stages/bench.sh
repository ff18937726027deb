#!/usr/bin/env bash
# Builds the benchmarks and runs each once, briefly, so that they keep building and running.
# Times are not judged here: scripts/bench.sh measures.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build/bench-ci"
OUT="$BUILD/out"
source "$ROOT/scripts/lib/cmake.sh"

zelk_configure "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZELK_BUILD_BENCHMARKS=ON \
    -DZELK_BUILD_TESTS=OFF -DZELK_BUILD_TOOLS=OFF
cmake --build "$BUILD" -j "$JOBS"

rows="$BUILD/smoke-rows.tsv"
: > "$rows"
flags=(--benchmark_min_time=0.01 --benchmark_repetitions=1 --benchmark_color=false
       --zelk_rows="$rows")
for program in "zelk_bench_hint --switch=off" "zelk_bench_hint --switch=on" \
               zelk_bench_tokenizer zelk_bench_temperature zelk_bench_threads; do
    echo "--- $program"
    # shellcheck disable=SC2086  # the program name carries its own flag
    "$OUT/"$program "${flags[@]}" > "$BUILD/smoke.log" 2>&1 ||
        { cat "$BUILD/smoke.log"; echo "bench stage: $program failed" >&2; exit 1; }
done
# Every comparison must have produced its row.
"$OUT/zelk_bench_table" "$rows"
for group in hint tokenizer temperature threads; do
    grep -q "^$group	" "$rows" || { echo "bench stage: no '$group' rows" >&2; exit 1; }
done
