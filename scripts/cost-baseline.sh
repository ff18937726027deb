#!/usr/bin/env bash
# Rewrites bench/binder/cost-figures.tsv, the exact costs per operation that the binder stage's
# ctest entry binder.cost holds the library to, from the binder stage's own build
# (preset driver: x86-64, g++, RelWithDebInfo) run in the binder VM. For an intended change of
# cost: run it, read the table and `git diff bench/binder/cost-figures.tsv`, and commit the
# figures with the change. It prints the cost table and the breakdown docs/performance.md shows.
# With --android 14, the same for Android 14's build (preset a14-driver: clang, libc++) and
# its figures, bench/binder/cost-figures.android14.tsv.
#   scripts/cost-baseline.sh [--android 14]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"
preset=driver
FIGURES="$ROOT/bench/binder/cost-figures.tsv"
case "${1:-}" in
    "") ;;
    --android)
        [ "${2:-}" = 14 ] || { echo "usage: cost-baseline.sh [--android 14]" >&2; exit 2; }
        preset=a14-driver
        FIGURES="$ROOT/bench/binder/cost-figures.android14.tsv" ;;
    *) echo "usage: cost-baseline.sh [--android 14]" >&2; exit 2 ;;
esac
BUILD=$(zelk_preset_dir "$preset")

echo "--- $preset, x86_64: $BUILD" >&2
zelk_configure "$preset"
zelk_build_quietly "$preset"
echo "--- zelk_cost_bench under callgrind, in the binder VM" >&2
log="$BUILD/cost-baseline.log"
(cd "$ROOT" && ZELK_COST_UPDATE=1 bash vm/run.sh --timeout 900 --share "$BUILD" -- \
    sh tests/binder/run-in-vm.sh "$BUILD" -R '^binder[.]cost$') > "$log" 2>&1 ||
    { cat "$log"; echo "cost-baseline.sh: the run failed" >&2; exit 1; }
# The guest left its profiles in the build: the report again, on the host.
/usr/bin/python3 "$ROOT/bench/binder/cost.py" "$BUILD/bench/binder/cost"
cp "$BUILD/bench/binder/cost/figures.tsv" "$FIGURES"
git -C "$ROOT" status --short -- "$FIGURES"
