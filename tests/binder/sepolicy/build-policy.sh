#!/usr/bin/env bash
# Compiles the binder VM's policy: the vendor policy (sepolicy/) over this folder's test base,
# through m4 and checkpolicy, as Android's build joins its policy files. Writes into OUT:
#
#   sepolicy                 the binary policy that vm/selinux.sh loads
#   sepolicy.CASE            the same less one vendor rule, for binder.selinux (CASE below)
#   policy.conf              the joined source of the full policy
#   root/...                 files laid over the guest's root: vndservice_contexts, service_contexts
#   dev_contexts             the binder device nodes and their labels
#
# It fails when a policy that lets a domain without the server attribute register "zelksvc"
# compiles: add_service's neverallow must hold.
#
#   build-policy.sh VENDOR_DIR OUT
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
usage="usage: build-policy.sh VENDOR_DIR OUT"
vendor="${1:?$usage}" out="${2:?$usage}"

# Each case takes out the one vendor line that it names.
declare -A CASES=(
    [no-find]="allow zelksvc_client zelksvc_service:service_manager find;"
    [no-call]="binder_call(zelksvc_client, zelksvc_server)"
    [no-add]="add_service(zelksvc_server, zelksvc_service)"
    [no-vndbinder]="vndbinder_use(zelksvc_client)"
)

# In Android's order: classes and permissions, MLS, macros, attributes, types and rules, roles
# and users, initial contexts.
joined() { # [LINE TO TAKE OUT] [LINE TO ADD]
    local drop="${1:-}" add="${2:-}" te
    cat "$HERE"/{security_classes,initial_sids,access_vectors,mls}
    cat "$HERE/te_macros"
    cat "$HERE/platform.te" "$vendor/attributes"
    for te in "$vendor"/*.te; do
        if [ -n "$drop" ]; then grep -v -xF "$drop" "$te" || true; else cat "$te"; fi
    done
    echo "$add"
    cat "$HERE"/{zelk_test.te,aosp_binder_test.te,roles_users,initial_sid_contexts}
}

compile() { # CONF POLICY
    # -U allow: the classes and permissions this policy leaves out stay open.
    checkpolicy -M -U allow -c 30 -o "$2" "$1" > /dev/null
}

mkdir -p "$out"
tmp=$(mktemp -d "$out/.build.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
joined | m4 > "$tmp/policy.conf"
compile "$tmp/policy.conf" "$tmp/sepolicy"
for name in "${!CASES[@]}"; do
    line="${CASES[$name]}"
    grep -q -xF "$line" "$vendor"/*.te ||
        { echo "build-policy.sh: no line '$line' in $vendor (case $name)" >&2; exit 1; }
    joined "$line" | m4 > "$tmp/policy.$name.conf"
    compile "$tmp/policy.$name.conf" "$tmp/sepolicy.$name"
done

# add_service's neverallow holds: a policy that lets another domain register "zelksvc" does not
# compile.
joined "" "allow zelk_test_intruder zelksvc_service:service_manager add;" | m4 \
    > "$tmp/policy.intruder.conf"
if compile "$tmp/policy.intruder.conf" "$tmp/sepolicy.intruder" 2> /dev/null; then
    echo "build-policy.sh: a domain without zelksvc_server may add zelksvc_service" >&2
    exit 1
fi
rm -f "$tmp/sepolicy.intruder"

# vndservicemanager takes the first entry that matches: the vendor's names, then the tests' "*".
mkdir -p "$tmp/root/vendor/etc/selinux" "$tmp/root/system/etc/selinux"
cat "$vendor/vndservice_contexts" "$HERE/vndservice_contexts" \
    > "$tmp/root/vendor/etc/selinux/vndservice_contexts"
cp "$HERE/service_contexts" "$tmp/root/system/etc/selinux/plat_service_contexts"
cp "$HERE/dev_contexts" "$tmp/dev_contexts"

rm -f "$tmp"/policy.*.conf
rm -rf "$out/root"
mv "$tmp"/* "$out/"
