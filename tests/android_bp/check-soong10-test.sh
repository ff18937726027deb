#!/usr/bin/env bash
# What check-soong10.py must refuse: each case changes a copy of Android.bp in one way, and the
# check must fail naming the module and what Android 10's Soong lacks, or pass when nothing was
# changed.
#
#   check-soong10-test.sh SOURCE_DIR
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source_dir="${1:?usage: check-soong10-test.sh SOURCE_DIR}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0 cases=0
# expect NAME SED_SCRIPT STDERR: SED_SCRIPT edits a copy of Android.bp (it must change it, unless
# STDERR is empty); the check must then fail with STDERR in its output, or pass when it is empty.
expect() {
    local name="$1" edit="$2" expected="$3" bp="$scratch/Android.bp" status=0
    cases=$((cases + 1))
    sed -e "$edit" "$source_dir/Android.bp" > "$bp"
    if [ -n "$expected" ] && cmp -s "$bp" "$source_dir/Android.bp"; then
        echo "FAIL [$name]: the change left Android.bp as it was"
        failures=$((failures + 1))
        return
    fi
    /usr/bin/python3 "$HERE/check-soong10.py" "$HERE/soong10-properties.txt" "$bp" \
        > "$scratch/stdout" 2> "$scratch/stderr" || status=$?
    if [ -z "$expected" ] && [ "$status" = 0 ]; then return; fi
    if [ -n "$expected" ] && [ "$status" = 1 ] && grep -q -F -- "$expected" "$scratch/stderr"; then
        return
    fi
    echo "FAIL [$name]: status $status, expected ${expected:-a check that passes}"
    sed 's/^/    /' "$scratch/stderr"
    failures=$((failures + 1))
}

# Android 11's partition, which Android 10's Soong refuses as an unknown property.
expect "system_ext_specific" \
    '/name: "libzelksvc.system",/a\    system_ext_specific: true,' \
    'cc_library_shared "libzelksvc.system": property "system_ext_specific" is not one'
expect "intact" "" ""
# A later version's module type.
expect "module type" 's/^genrule {/bootclasspath_fragment {/' \
    'bootclasspath_fragment "zelksvc_wire_golden_text": module type bootclasspath_fragment'
# A property of another module type: a genrule has no stem.
expect "property of another type" '/name: "zelksvc_wire_golden_text",/a\    stem: "x",' \
    'genrule "zelksvc_wire_golden_text": property "stem" is not one'
# A nested property is checked by its full name.
expect "nested property" \
    '/name: "libzelksvc",/a\    target: { android: { cflags: ["-DX"] } },' \
    'cc_library_shared "libzelksvc": property "target.android.cflags" is not one'

[ "$failures" = 0 ] || { echo "check-soong10-test.sh: $failures of $cases failed"; exit 1; }
echo "check-soong10-test.sh: $cases cases as expected"
