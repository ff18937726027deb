#!/usr/bin/env bash
# Checks that binder.cost's guard catches what it is there for: bench/binder/cost.py --check on
# the profiles a binder.cost run left in OUT, against copies of the figures it measured with one
# line doctored. Runs on the host after the VM run (the profiles are in the shared build).
# Prints a line per case; exits 1 when any went the wrong way.
#
#   bench/binder/cost-guard-test.sh OUT
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
OUT="${1:?usage: cost-guard-test.sh OUT}"
[ -f "$OUT/figures.tsv" ] || { echo "cost-guard-test.sh: no figures.tsv in $OUT" >&2; exit 2; }
WORK=$(mktemp -d /tmp/cost-guard-test.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# Case, what the guard must print (empty: it passes), and an awk program that doctors the
# measured figures (fields: operation, instructions, binder calls).
CASES=(
    "the figures as measured|\
|{ print }"
    "a count 2% above its figure, within the tolerance|\
|\$1 == \"lib/hint\" { \$2 = int(\$2 / 1.02) } { print }"
    "a count 5% above its figure|\
FAIL: lib/hint: .* more than 3% above the committed figure|\
\$1 == \"lib/hint\" { \$2 = int(\$2 / 1.05) } { print }"
    "a baseline's count 5% above its figure|\
FAIL: base/temperature/1024: .* more than 3% above the committed figure|\
\$1 == \"base/temperature/1024\" { \$2 = int(\$2 / 1.05) } { print }"
    "one binder call more than committed|\
FAIL: lib/set_app_info: [0-9]* binder calls, committed [0-9]*|\
\$1 == \"lib/set_app_info\" { \$3 = \$3 - 1 } { print }"
    "an operation no longer measured|\
FAIL: lib/hint_gone: not measured|\
{ print } END { print \"lib/hint_gone\", 100, 1 }"
)

# cost.py rewrites OUT/figures.tsv: it works on a copy of the profiles.
cp -r "$OUT" "$WORK/out"
failed=0
for entry in "${CASES[@]}"; do
    IFS='|' read -r name expected program <<<"$entry"
    awk -v OFS='\t' '/^#/ { print; next } '"$program" "$OUT/figures.tsv" > "$WORK/figures.tsv"
    status=0
    python3 "$HERE/cost.py" "$WORK/out" --check "$WORK/figures.tsv" > "$WORK/report" 2>&1 ||
        status=$?
    if [ -z "$expected" ] && [ "$status" = 0 ]; then
        echo "ok   passes: $name"
    elif [ -n "$expected" ] && [ "$status" != 0 ] && grep -q "^$expected" "$WORK/report"; then
        echo "ok   fails: $name"
    else
        echo "FAIL $name: status $status, expected ${expected:-a pass}; the report:"
        grep -e '^FAIL' -e '^figures within' "$WORK/report" || tail -5 "$WORK/report"
        failed=1
    fi
done
exit "$failed"
