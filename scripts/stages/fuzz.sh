#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for a bounded time from its committed seeds. A crash, a failed check, a leak or an input
# slower than the timeout fails the stage; libFuzzer saves that input under the build folder.
#
#   ZELK_FUZZ_SECONDS   time per target (default 60)
#   ZELK_FUZZ_TARGETS   targets to run (default: all three)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SECONDS_PER_TARGET="${ZELK_FUZZ_SECONDS:-60}"
read -r -a TARGETS <<< "${ZELK_FUZZ_TARGETS:-fuzz_tokenizer fuzz_perf_hint fuzz_temperature_reply}"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

source "$ROOT/scripts/lib/cmake.sh"
BUILD=$(zelk_preset_dir fuzz)
zelk_configure fuzz
zelk_build_quietly fuzz --target "${TARGETS[@]}"

for target in "${TARGETS[@]}"; do
    # New inputs go to a corpus under the build folder; the committed seeds stay as they are.
    corpus="$BUILD/corpus/$target"
    artifacts="$BUILD/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    echo "--- $target: ${SECONDS_PER_TARGET} s"
    "$BUILD/out/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=5 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "$ROOT/fuzz/corpus/$target" 2> "$BUILD/$target.log" ||
        { tail -n 60 "$BUILD/$target.log"; echo "$target failed: input saved in $artifacts" >&2
          exit 1; }
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' \
        "$BUILD/$target.log" || true
done
