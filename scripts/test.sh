#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, then runs each stage in turn.
#   scripts/test.sh            all stages
#   scripts/test.sh host ...   only the named stages (see scripts/stages/)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ALL_STAGES=(host armhf device bench sanitizers fuzz)

stages=("$@")
if [ ${#stages[@]} -eq 0 ]; then stages=("${ALL_STAGES[@]}"); fi

bash "$ROOT/scripts/setup.sh"

failed=()
for stage in "${stages[@]}"; do
    script="$ROOT/scripts/stages/$stage.sh"
    if [ ! -f "$script" ]; then
        echo "test.sh: unknown stage '$stage'" >&2
        exit 2
    fi
    echo "=== stage $stage"
    start=$(date +%s)
    if bash "$script"; then
        echo "=== stage $stage passed ($(( $(date +%s) - start )) s)"
    else
        echo "=== stage $stage FAILED ($(( $(date +%s) - start )) s)"
        failed+=("$stage")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "test.sh: failed stages: ${failed[*]}" >&2
    exit 1
fi
echo "test.sh: all stages passed: ${stages[*]}"
