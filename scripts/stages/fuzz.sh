#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for a bounded time from its committed seeds. A crash, a failed check, a leak or an input
# slower than the timeout fails the stage; libFuzzer saves that input under the build folder.
#
#   ZELK_FUZZ_SECONDS   time per target (default 60), one core each, side by side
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

# Each target runs on one core: as many side by side as there are cores, the rest after.
at_once=$(nproc)
run_target() { # TARGET
    local target="$1" corpus artifacts
    # New inputs go to a corpus under the build folder; the committed seeds stay as they are.
    corpus="$BUILD/corpus/$target"
    artifacts="$BUILD/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    "$BUILD/out/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=5 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "$ROOT/fuzz/corpus/$target" 2> "$BUILD/$target.log"
}
declare -A TARGET_OF=()
trap 'kill "${!TARGET_OF[@]}" 2>/dev/null || true' EXIT
failed=()
next=0
while [ "$next" -lt ${#TARGETS[@]} ] || [ ${#TARGET_OF[@]} -gt 0 ]; do
    while [ "$next" -lt ${#TARGETS[@]} ] && [ ${#TARGET_OF[@]} -lt "$at_once" ]; do
        target=${TARGETS[next]}
        echo "--- $target: ${SECONDS_PER_TARGET} s (started)"
        run_target "$target" &
        TARGET_OF[$!]=$target
        next=$((next + 1))
    done
    status=0
    wait -n -p pid "${!TARGET_OF[@]}" || status=$?
    target=${TARGET_OF[$pid]}
    unset "TARGET_OF[$pid]"
    echo "--- $target: ended"
    if [ "$status" != 0 ]; then
        tail -n 60 "$BUILD/$target.log"
        echo "$target failed: input saved in $BUILD/artifacts/$target" >&2
        failed+=("$target")
        continue
    fi
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' \
        "$BUILD/$target.log" || true
done
[ ${#failed[@]} -eq 0 ]
