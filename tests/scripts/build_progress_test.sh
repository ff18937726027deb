#!/usr/bin/env bash
# zelk_build_progress, as a log sees it (no terminal): every line of the build reaches the log
# file, and the progress lines are one per tenth reached, whatever order -j prints them in; and
# zelk_build_quietly's result, whatever the caller's pipefail.
# Prints a line per case; exits 1 when any failed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# What a caller exports (scripts/demo.sh's ZELK_PROGRESS_FD) would move the progress lines.
while IFS= read -r name; do unset "$name"; done < <(compgen -e | grep '^ZELK_' || true)
# shellcheck source=scripts/lib/cmake.sh
source "$ROOT/scripts/lib/cmake.sh"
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

# A build that ends with status $1 (after a line of progress and one of its own), of preset b in
# a checkout of its own.
ROOT="$WORK"
cmake() { echo "[100%] linking"; echo "the build's own line"; return "$BUILD_STATUS"; }
check_quietly() { # NAME BUILD_STATUS PIPEFAIL(-o|+o) EXPECTED_STATUS
    local printed status=0 shown=no log_expected=no
    mkdir -p "$WORK/build/b"
    printed=$(set "$3" pipefail; BUILD_STATUS=$2 zelk_build_quietly b 2>&1) || status=$?
    # The build's log is shown on failure only.
    if [[ "$printed" == *"the build's own line"* ]]; then shown=yes; fi
    if [ "$4" != 0 ]; then log_expected=yes; fi
    if [ "$status" = "$4" ] && [ "$shown" = "$log_expected" ]; then
        echo "ok   $1"
    else
        printf 'FAIL %s\n     status: %s (expected %s)\n     printed: %q\n' "$1" "$status" "$4" \
            "$printed"
        failed=1
    fi
}
check_quietly "quietly: a failed build fails, with pipefail" 2 -o 1
check_quietly "quietly: a failed build fails, without pipefail" 2 +o 1
check_quietly "quietly: a build that passes, without pipefail" 0 +o 0
exit $failed
