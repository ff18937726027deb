#!/usr/bin/env bash
# Android 10's property_info_checker (system/core r36, built by platform/propertyinfo) over the
# binder VM's merged property_contexts and its compiled policy, as Android's build checks its
# property_contexts files. Then over copies changed on the switch's line, which it must refuse:
# that shows it checks.
#
#   check-property-info.sh CHECKER SELINUX_DIR   (SELINUX_DIR: what build-policy.sh writes)
set -euo pipefail
usage="usage: check-property-info.sh CHECKER SELINUX_DIR"
checker="${1:?$usage}" dir="${2:?$usage}"
[ -x "$checker" ] && [ -f "$dir/sepolicy" ] && [ -f "$dir/property_contexts" ] ||
    { echo "$usage (no checker at $checker, or no policy in $dir)" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
# NAME|SED SCRIPT|WHAT THE CHECKER SAYS (empty: it passes)
while IFS='|' read -r name change expected; do
    sed "$change" "$dir/property_contexts" > "$scratch/property_contexts"
    if [ -n "$expected" ] && cmp -s "$dir/property_contexts" "$scratch/property_contexts"; then
        echo "FAIL [$name]: the change left property_contexts as it was"
        failures=$((failures + 1))
        continue
    fi
    status=0
    "$checker" "$dir/sepolicy" "$scratch/property_contexts" > "$scratch/out" 2>&1 || status=$?
    if { [ -z "$expected" ] && [ "$status" = 0 ]; } ||
        { [ -n "$expected" ] && [ "$status" != 0 ] && grep -qF -- "$expected" "$scratch/out"; }
    then
        echo "ok [$name]: status $status${expected:+, \"$expected\"}"
        continue
    fi
    echo "FAIL [$name]: status $status, expected ${expected:-a pass}:"
    sed 's/^/    /' "$scratch/out"
    failures=$((failures + 1))
done <<'CASES'
as built||
a domain's type|/^ro.vendor.zelk/s/vendor_zelk_prop/zelksvc/|zelksvc:s0' does not have property_type
a type the policy lacks|/^ro.vendor.zelk/s/zelk_prop/zelk_flag/|type vendor_zelk_flag is not defined
a bad type word|/^ro.vendor.zelk/s/ bool$/ boolean/|Type 'boolean' is not valid
CASES
[ "$failures" = 0 ] || exit 1
echo "check-property-info.sh: property_info_checker accepts the merged property_contexts and" \
    "refuses each bad line"
