#!/usr/bin/env bash
# clang-tidy over src/, server/ and tools/, with the checks of .clang-tidy; fails on any finding.
#
#   scripts/tidy.sh BUILD...
#
# Each BUILD is a clang build folder configured with CMAKE_EXPORT_COMPILE_COMMANDS=ON; every
# source of src/, server/ and tools/ in its compile_commands.json is checked with the flags that
# build compiles it with, JOBS at a time (default nproc). Several folders check a source once in
# each, which is how code built differently per transport (zelk-hint's in-process registry, the
# service and the checker on the driver only) is all seen.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"
if [ $# = 0 ]; then
    echo "usage: scripts/tidy.sh BUILD..." >&2
    exit 2
fi

# ROOT as a regular expression: a checkout path may hold '.', '+' or the like.
root_regex="$(printf '%s' "$ROOT" | sed 's/[][\.*^$+?(){}|]/\\&/g')"
# Findings in the project's own headers count; the platform's headers are not ours to fix.
header_filter="^$root_regex/(src|server|tools|include)/"
# Android 10's Soong runs clang-tidy with these (build/soong cc/tidy.go): the analyzer's macro,
# and no inlining of temporaries' destructors, which gave the analyzer false positives.
tidy_args=(--quiet "--header-filter=$header_filter" --extra-arg-before=-D__clang_analyzer__
           --extra-arg-before=-Xclang --extra-arg-before=-analyzer-config
           --extra-arg-before=-Xclang --extra-arg-before=c++-temp-dtor-inlining=false)

status=0
for build in "$@"; do
    database="$build/compile_commands.json"
    if [ ! -f "$database" ]; then
        echo "tidy: no $database: configure $build with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
        exit 2
    fi
    mapfile -t sources < <(jq -r --arg root "$ROOT/" '.[].file
        | select(startswith($root + "src/") or startswith($root + "server/")
                 or startswith($root + "tools/"))' "$database" |
        sort -u)
    if [ ${#sources[@]} = 0 ]; then
        echo "tidy: $database names no source of src/, server/ or tools/" >&2
        exit 2
    fi
    echo "--- clang-tidy: ${#sources[@]} sources as ${build#"$ROOT"/} compiles them"
    # clang's "N warnings generated." counts the platform headers' warnings that the filter
    # hides; findings and errors are on their own lines.
    printf '%s\0' "${sources[@]}" |
        xargs -0 -n 1 -P "$JOBS" clang-tidy -p "$build" "${tidy_args[@]}" 2>&1 |
        { grep -Ev '^[0-9]+ warnings? generated\.$' || true; } ||
        status=1  # pipefail: xargs fails when a clang-tidy does
done
if [ "$status" != 0 ]; then
    echo "tidy: clang-tidy has findings (fix them, or suppress one inline with" \
         "NOLINT(check) and the reason)" >&2
fi
exit "$status"
