#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, then runs each stage in turn.
#   scripts/test.sh            all stages
#   scripts/test.sh host ...   only the named stages (see scripts/stages/)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ALL_STAGES=(host armhf device binder android14 bench sanitizers fuzz)

stages=("$@")
if [ ${#stages[@]} -eq 0 ]; then stages=("${ALL_STAGES[@]}"); fi

bash "$ROOT/scripts/setup.sh"

LOGS="$ROOT/build/test-logs"
mkdir -p "$LOGS"

failed=()
for stage in "${stages[@]}"; do
    script="$ROOT/scripts/stages/$stage.sh"
    if [ ! -f "$script" ]; then
        echo "test.sh: unknown stage '$stage'" >&2
        exit 2
    fi
    echo "=== stage $stage"
    start=$(date +%s)
    if bash "$script" 2>&1 | tee "$LOGS/$stage.log"; then
        echo "=== stage $stage passed ($(( $(date +%s) - start )) s)"
    else
        echo "=== stage $stage FAILED ($(( $(date +%s) - start )) s)"
        failed+=("$stage")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "test.sh: failed stages: ${failed[*]}" >&2
else
    echo "test.sh: all stages passed: ${stages[*]}"
fi

# The closing line counts every ctest run of every stage together. ctest's "tests passed" counts
# the skipped ones too; its list of the tests that did not run names each "(Skipped)".
for stage in "${stages[@]}"; do cat "$LOGS/$stage.log"; done |
    sed -n -e 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/run \1 \2/p' \
        -e 's/^[[:space:]]*[0-9]* - .* (Skipped)$/skipped/p' |
    awk '$1 == "run" { f += $2; t += $3 } $1 == "skipped" { s++ }
         END { if (t > 0) printf "ctest: %d passed, %d skipped, %d failed\n", t - f - s, s, f }'
[ ${#failed[@]} -eq 0 ]
