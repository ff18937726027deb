#!/usr/bin/env bash
# Builds the benchmarks in Release mode, runs them, and prints one table: each figure of the
# library beside a baseline measured in the same process, their ratio and the goal. Each
# program writes Google Benchmark's JSON; compare.py (Debian's libbenchmark-tools) compares the
# lib/ and base/ families, bench/verdicts.py judges the goals.
#   scripts/bench.sh [Google Benchmark flags, e.g. --benchmark_filter=tokenizer]
#   scripts/bench.sh --binder [flags]   the benchmarks on the real driver, in the binder VM
# ZELK_BENCH_REPETITIONS (default 5; 10 with --binder) and ZELK_BENCH_MIN_TIME (seconds,
# default 0.2) set how long each figure is measured; the table shows the median of the
# repetitions.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
source "$ROOT/scripts/lib/cmake.sh"

# The real driver: a driver build (Release) of bench/binder, run once in the VM with every
# library figure and its baseline interleaved; Google Benchmark's compare.py (libbenchmark-tools)
# compares them, bench/verdicts.py judges the goals.
if [ "${1:-}" = --binder ]; then
    shift
    BUILD=$(zelk_preset_dir driver-bench)
    RESULTS="$BUILD/results"
    echo "--- building the benchmarks on the real platform (Release): $BUILD" >&2
    zelk_configure driver-bench
    zelk_build_quietly driver-bench
    mkdir -p "$RESULTS"
    json="$RESULTS/binder.json"
    rm -f "$json"
    echo "--- running them in the binder VM (8 guest CPUs)" >&2
    start=$(date +%s)
    (cd "$ROOT" && bash vm/run.sh --cpus 8 --timeout 900 --share "$BUILD" -- \
        sh bench/binder/run-in-vm.sh "$BUILD" \
        --benchmark_repetitions="${ZELK_BENCH_REPETITIONS:-10}" \
        --benchmark_min_time="${ZELK_BENCH_MIN_TIME:-0.2}" \
        --benchmark_enable_random_interleaving=true --benchmark_color=false \
        --benchmark_out="$json" --benchmark_out_format=json "$@") > "$RESULTS/raw.txt" 2>&1 ||
        { tail -n 30 "$RESULTS/raw.txt" >&2; echo "bench.sh: the VM run failed" >&2; exit 1; }
    /usr/bin/python3 /usr/share/benchmark/compare.py --no-color filters "$json" '^base/' '^lib/' \
        > "$RESULTS/compare.txt"
    echo
    echo "binder VM: qemu TCG, 8 guest CPUs on $(nproc) host cores; host load average" \
         "$(cut -d' ' -f1-3 /proc/loadavg); $(( $(date +%s) - start )) s in the VM"
    echo "medians of ${ZELK_BENCH_REPETITIONS:-10} interleaved repetitions, wall time; absolute" \
         "times are the emulator's, judge the ratios; U p is the U test's p-value (compare.py)"
    echo
    /usr/bin/python3 "$ROOT/bench/verdicts.py" binder "$json"
    echo
    echo "Google Benchmark's output: $RESULTS/raw.txt; compare.py's: $RESULTS/compare.txt"
    exit 0
fi
BUILD=$(zelk_preset_dir bench)
OUT="$BUILD/out"
RESULTS="$BUILD/results"
REPETITIONS="${ZELK_BENCH_REPETITIONS:-5}"
MIN_TIME="${ZELK_BENCH_MIN_TIME:-0.2}"

echo "--- building the benchmarks (Release): $BUILD" >&2
zelk_configure bench
zelk_build_quietly bench

mkdir -p "$RESULTS"
raw="$RESULTS/raw.txt"
: > "$raw"
rm -f "$RESULTS"/*.json
# Random interleaving spreads each benchmark's repetitions among the others', so that a burst
# of load on the machine does not land on one side of a comparison only.
flags=(--benchmark_repetitions="$REPETITIONS" --benchmark_report_aggregates_only=true
       --benchmark_enable_random_interleaving=true --benchmark_min_time="$MIN_TIME"
       --benchmark_color=false "$@")

run() {
    echo "--- $*" >&2
    echo "=== $*" >> "$raw"
    # The program's own arguments come last, so that they win over the common flags.
    if ! "$OUT/$1" "${flags[@]}" --benchmark_out="$RESULTS/$1.json" --benchmark_out_format=json \
            "${@:2}" >> "$raw" 2>&1; then
        tail -n 30 "$raw" >&2
        echo "bench.sh: $* failed (full output: $raw)" >&2
        exit 1
    fi
}

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s)
run zelk_bench_hint_off
run zelk_bench_hint_on
run zelk_bench_tokenizer
# A repetition's time depends on where malloc puts the reply and the copy (two modes, several
# times apart at N = 1024); more repetitions let both sides sample the same mix.
run zelk_bench_temperature --benchmark_repetitions=$(( REPETITIONS * 3 ))
run zelk_bench_threads
for json in "$RESULTS"/*.json; do
    /usr/bin/python3 /usr/share/benchmark/compare.py --no-color filters "$json" '^base/' '^lib/'
done > "$RESULTS/compare.txt"

cpu="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo
echo "machine: $(nproc) cores, ${cpu:-unknown CPU}; load average $load_before before," \
     "$(cut -d' ' -f1-3 /proc/loadavg) after; $(( $(date +%s) - start )) s of runs"
echo "medians of $REPETITIONS repetitions of at least $MIN_TIME s; lib/base is the library's" \
     "time over its baseline's"
echo
/usr/bin/python3 "$ROOT/bench/verdicts.py" inprocess "$RESULTS"/*.json
echo
echo "Google Benchmark's own output: $raw; compare.py's: $RESULTS/compare.txt"
