#!/usr/bin/env bash
# zelk_build_progress, as a log sees it (no terminal): every line of the build reaches the log
# file, and the progress lines are one per tenth reached, whatever order -j prints them in.
# Prints a line per case; exits 1 when any failed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=scripts/lib/progress.sh
source "$ROOT/scripts/lib/progress.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

failed=0
check() { # NAME BUILD_OUTPUT EXPECTED_PROGRESS, lines separated by "|"
    local name="$1" input expected printed
    input=$(tr '|' '\n' <<< "$2")
    expected=$(if [ -n "$3" ]; then tr '|' '\n' <<< "$3"; fi)
    printed=$(zelk_build_progress b "$WORK/log" <<< "$input" 2>&1)
    if [ "$printed" = "$expected" ] && [ "$(cat "$WORK/log")" = "$input" ]; then
        echo "ok   $name"
    else
        printf 'FAIL %s\n     progress: %q\n     expected: %q\n     log:      %q\n' "$name" \
            "$printed" "$expected" "$(cat "$WORK/log")"
        failed=1
    fi
}

check "make" "[  5%] a|[ 12%] b|[ 19%] c|[ 25%] d|[100%] Built target e" \
    "--- b: 12%|--- b: 25%|--- b: 100%"
check "make, out of order" "[ 40%] a|[ 35%] b|[ 41%] c|[ 52%] d" "--- b: 40%|--- b: 52%"
check "ninja" "[1/4] a|[2/4] b|[3/4] c|[4/4] d" "--- b: 25%|--- b: 50%|--- b: 75%|--- b: 100%"
check "no progress" "-- up to date|make: Nothing to be done" ""
check "a percent inside a line is no progress" "warning: 50% of [ 60%]" ""
exit $failed
