#!/usr/bin/env bash
# Compiles the binder VM's policy for one shape: our policy (sepolicy/) over this folder's test
# base, through m4 and checkpolicy, as Android's build joins its policy files.
#
#   vendor  sepolicy/vendor/ and vendor-switch/ (the vendor shape: host and service on
#           /dev/vndbinder)
#   system  sepolicy/platform/public and private (host and service on /dev/binder, core domains),
#           with the vendor's switch property, sepolicy/vendor-switch/
#
# Writes into OUT:
#
#   sepolicy                 the binary policy that vm/selinux.sh loads
#   sepolicy.CASE            the same less one rule of ours, for binder.selinux (CASE below)
#   policy.conf              the joined source of the full policy
#   root/...                 files laid over the guest's root: the managers' contexts files,
#                            and property_contexts where init reads them (plat_, the test base's
#                            platform lines; vendor_, the switch's)
#   property_contexts        the two merged, for property_info_checker
#   dev_contexts             the binder device nodes and their labels
#
# It fails when a name is used across the split policy's line (each half compiled alone), and
# when a policy that lets a domain without the server attribute register "zelksvc" does anything
# but break add_service's neverallow.
#
#   build-policy.sh vendor|system SEPOLICY_DIR OUT
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
usage="usage: build-policy.sh vendor|system SEPOLICY_DIR OUT"
shape="${1:?$usage}" top="${2:?$usage}" out="${3:?$usage}"
fail() { echo "build-policy.sh: $*" >&2; exit 1; }

# Our policy files in Android's order (attributes, then the rest), per half of the split policy.
# The system shape's vendor half is the switch alone: the property is the vendor's.
# (no process substitution: the binder VM, where ctest runs this too, has no /dev/fd)
policy_files() { # ARRAY DIR...: ARRAY holds the folders' files
    local -n files="$1"
    local dir te
    shift
    files=()
    for dir in "$@"; do
        [ ! -f "$dir/attributes" ] || files+=("$dir/attributes")
        for te in "$dir"/*.te; do [ ! -f "$te" ] || files+=("$te"); done
    done
}
case "$shape" in
    vendor)
        public=() private=()
        policy_files vendor "$top/vendor" "$top/vendor-switch"
        host_binder="vndbinder_use(zelksvc_client)"
        ;;
    system)
        policy_files public "$top/platform/public"
        policy_files private "$top/platform/private"
        policy_files vendor "$top/vendor-switch"
        host_binder="binder_use(zelksvc_client)"
        ;;
    *) echo "$usage" >&2; exit 2 ;;
esac

# Each case takes out the one line of ours that it names.
declare -A CASES=(
    [no-find]="allow zelksvc_client zelksvc_service:service_manager find;"
    [no-call]="binder_call(zelksvc_client, zelksvc_server)"
    [no-add]="add_service(zelksvc_server, zelksvc_service)"
    [no-binder-use]="$host_binder"
    [no-set]="set_prop(vendor_init, vendor_zelk_prop)"
)
# And the test base's lines that a case takes out with it. Without its binder the vendor host is
# a vendor domain as on a device: no /dev/binder either (the violator that binder.faults' own
# manager needs), so that a libbinder that falls back to /dev/binder (Android 14's) is refused it
# as a device refuses it.
declare -A BASE_CASES=()
if [ "$shape" = vendor ]; then
    BASE_CASES[no-binder-use]="typeattribute zelk_test_host binder_in_vendor_violators;
binder_use(zelk_test_host)
allow zelk_test_host zelk_test_service:service_manager find;"
fi

# In Android's order: classes and permissions, MLS, macros, the platform's types, ours, the
# tests', roles and users, initial contexts.
head_files() {
    cat "$HERE"/{security_classes,initial_sids,access_vectors,mls} \
        "$HERE"/{global_macros,te_macros,platform.te}
}
tail_files() { cat "$HERE"/{roles_users,initial_sid_contexts}; }
ours() { # LINE TO TAKE OUT, FILE...
    local drop="$1" te
    shift
    for te in "$@"; do
        if [ -n "$drop" ]; then grep -v -xF "$drop" "$te" || true; else cat "$te"; fi
    done
}
joined() { # [LINE TO TAKE OUT] [LINE TO ADD] [TEST BASE LINES TO TAKE OUT]
    local drop="${1:-}" add="${2:-}" base_drop="${3:-}"
    head_files
    ours "$drop" "${public[@]}" "${private[@]}" "${vendor[@]}"
    echo "$add"
    if [ -n "$base_drop" ]; then
        cat "$HERE/zelk_test.te" "$HERE/zelk_test.$shape.te" | grep -v -xF "$base_drop"
    else
        cat "$HERE/zelk_test.te" "$HERE/zelk_test.$shape.te"
    fi
    [ "$shape" != vendor ] || cat "$HERE/aosp_binder_test.te"
    tail_files
}

compile() { # CONF POLICY [checkpolicy option]...
    local conf="$1" policy="$2"
    shift 2
    # -U allow: the classes and permissions this policy leaves out stay open.
    checkpolicy -M -U allow -c 30 "$@" -o "$policy" "$conf" > /dev/null
}

mkdir -p "$out"
tmp=$(mktemp -d "$out/.build.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
joined | m4 > "$tmp/policy.conf"
compile "$tmp/policy.conf" "$tmp/sepolicy"
for name in "${!CASES[@]}"; do
    line="${CASES[$name]}"
    grep -q -xF "$line" "${public[@]}" "${private[@]}" "${vendor[@]}" ||
        fail "no line '$line' in $top ($shape shape, case $name)"
    base_line="${BASE_CASES[$name]:-}"
    [ -z "$base_line" ] ||
        [ "$(cat "$HERE/zelk_test.te" "$HERE/zelk_test.$shape.te" | grep -c -xF "$base_line")" = \
          "$(wc -l <<<"$base_line")" ] || fail "not every line of '$base_line' in the test base"
    joined "$line" "" "$base_line" | m4 > "$tmp/policy.$name.conf"
    compile "$tmp/policy.$name.conf" "$tmp/sepolicy.$name"
done

# The split policy: the vendor half sees the platform's public names alone, and the platform
# half no vendor name. Each half compiles alone (-C: names resolved, no neverallow, no binary),
# so a name used across the line is an unknown type.
half() { # NAME FILE...
    local name="$1"
    shift
    { head_files; ours "" "$@"; tail_files; } | m4 > "$tmp/$name.conf"
    compile "$tmp/$name.conf" "$tmp/$name.cil" -C 2> "$tmp/$name.err" || {
        cat "$tmp/$name.err" >&2
        fail "the $name half of the $shape shape's policy does not compile alone"
    }
}
half platform "${public[@]}" "${private[@]}"
half vendor "${public[@]}" "${vendor[@]}"
rm -f "$tmp"/*.cil "$tmp"/*.err "$tmp"/{platform,vendor}.conf

# add_service's neverallow holds: a policy that lets another domain register "zelksvc" fails on
# that neverallow, and on nothing else (a renamed domain or a slip would fail too).
intruder="allow zelk_test_intruder zelksvc_service:service_manager add;"
joined "" "$intruder" | m4 > "$tmp/policy.intruder.conf"
if compile "$tmp/policy.intruder.conf" "$tmp/sepolicy.intruder" 2> "$tmp/intruder.err"; then
    fail "a domain without zelksvc_server may add zelksvc_service"
fi
rule=$(grep -n -xF "neverallow { domain -zelksvc_server } zelksvc_service:service_manager add;" \
       "$tmp/policy.intruder.conf" | cut -d: -f1 || true)
[ -n "$rule" ] || fail "no add_service neverallow for zelksvc_service in the joined policy"
conf="$tmp/policy.intruder.conf"
expected="libsepol.report_failure: neverallow on line $rule of $conf (or line $rule of $conf) \
violated by allow zelk_test_intruder zelksvc_service:service_manager { add };
libsepol.check_assertions: 1 neverallow failures occurred
Error while expanding policy"
if [ "$(cat "$tmp/intruder.err")" != "$expected" ]; then
    cat "$tmp/intruder.err" >&2
    fail "the intruder's policy did not fail on add_service's neverallow alone"
fi
rm -f "$tmp/sepolicy.intruder" "$tmp/intruder.err"

# Android's label back-end sorts the "*" entry after every exact name, so the tests' "*" line
# may follow ours in any order: file order decides nothing.
selinux="$tmp/root/system/etc/selinux"
mkdir -p "$selinux"
case "$shape" in
    vendor)
        mkdir -p "$tmp/root/vendor/etc/selinux"
        cat "$top/vendor/vndservice_contexts" "$HERE/vndservice_contexts" \
            > "$tmp/root/vendor/etc/selinux/vndservice_contexts"
        cp "$HERE/service_contexts" "$selinux/plat_service_contexts"
        ;;
    system)
        cat "$top/platform/private/service_contexts" "$HERE/service_contexts" \
            > "$selinux/plat_service_contexts"
        ;;
esac
cp "$HERE/dev_contexts" "$tmp/dev_contexts"
mkdir -p "$tmp/root/vendor/etc/selinux"
cp "$HERE/property_contexts" "$selinux/plat_property_contexts"
cp "$top/vendor-switch/property_contexts" "$tmp/root/vendor/etc/selinux/vendor_property_contexts"
cat "$HERE/property_contexts" "$top/vendor-switch/property_contexts" > "$tmp/property_contexts"

rm -f "$tmp"/policy.*.conf
rm -rf "$out/root"
mv "$tmp"/* "$out/"
