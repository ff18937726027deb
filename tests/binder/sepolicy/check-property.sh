#!/usr/bin/env bash
# The switch's rules, checked in the compiled policy: property_contexts maps exactly the property
# that the library reads to one type, the host attribute may read that type's property file,
# vendor_init may set it (Android 10's set_prop: the set and the read), and no rule grants more on
# it. (binder.selinux shows what each rule does in the VM.)
#
#   check-property.sh SWITCH_DIR POLICY LIBRARY_SOURCE
set -euo pipefail
usage="usage: check-property.sh SWITCH_DIR POLICY LIBRARY_SOURCE"
switch_dir="${1:?$usage}" policy="${2:?$usage}" source="${3:?$usage}"
fail() { echo "check-property.sh: $*" >&2; exit 1; }

property=$(sed -n 's/.*kEnableProperty\[\] = "\([^"]*\)".*/\1/p' "$source")
[ -n "$property" ] || fail "no kEnableProperty in $source"

# NAME CONTEXT exact TYPE: one line for the property, matched exactly (no prefix match).
# (no pipeline whose empty result is a failure: set -e would end the script unheard)
line=$(awk -v p="$property" '!/^#/ && $1 == p' "$switch_dir/property_contexts")
read -r -a entry <<< "$line"
[ ${#entry[@]} -gt 0 ] || fail "property_contexts does not name $property"
[ "${entry[2]:-}" = exact ] || fail "property_contexts maps $property as a prefix, not exactly"
if grep -v '^#' "$switch_dir/property_contexts" | awk '{ print $1 }' | grep -v -x -F "$property" |
        grep -q .; then
    fail "property_contexts names other properties than $property"
fi
type=$(echo "${entry[1]}" | cut -d: -f3)

rules=$(sesearch -A -t "$type" "$policy" | LC_ALL=C sort)
expected="allow vendor_init $type:file { getattr map open read };
allow vendor_init $type:property_service set;
allow zelksvc_client $type:file { getattr map open read };"
[ "$rules" = "$expected" ] || fail "the rules on $type are not the host attribute's read and" \
    "vendor_init's set alone:"$'\n'"$rules"
echo "check-property.sh: $property is $type, which zelksvc_client may read and vendor_init set" \
    "(no other rule)"
