#!/usr/bin/env bash
# What the policy build (build-policy.sh, check-property.sh) must refuse, run before every
# policy build (CMakeLists.txt). Each case changes a copy of sepolicy/ and of this folder in one
# way and builds one shape: the build must fail, saying the expected thing, or pass when nothing
# was changed.
#
#   policy-build-test.sh SOURCE_DIR
set -euo pipefail
source_dir="${1:?usage: policy-build-test.sh SOURCE_DIR}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0 cases=0
# expect NAME SHAPE CHANGE STDERR: CHANGE runs in a fresh copy (sepolicy/ and base/, this
# folder), then SHAPE's policy is built; the build must fail with STDERR in its output, or pass
# when STDERR is empty.
expect() {
    local name="$1" shape="$2" change="$3" expected="$4" dir="$scratch/case" status=0
    cases=$((cases + 1))
    rm -rf "$dir"
    mkdir -p "$dir"
    cp -R "$source_dir/sepolicy" "$dir/sepolicy"
    cp -R "$source_dir/tests/binder/sepolicy" "$dir/base"
    (cd "$dir" && eval "$change")
    { bash "$dir/base/build-policy.sh" "$shape" "$dir/sepolicy" "$dir/out" &&
        bash "$dir/base/check-property.sh" "$dir/sepolicy/vendor-switch" "$dir/out/sepolicy" \
            "$source_dir/src/zelkClient.cpp"; } > "$dir/stdout" 2> "$dir/stderr" || status=$?
    if [ -z "$expected" ] && [ "$status" = 0 ]; then return; fi
    if [ -n "$expected" ] && [ "$status" != 0 ] && grep -q -F -- "$expected" "$dir/stderr"; then
        return
    fi
    echo "FAIL [$name, $shape]: status $status, expected ${expected:-a build that passes}"
    sed 's/^/    /' "$dir/stderr"
    failures=$((failures + 1))
}

expect "intact" vendor true ""
expect "intact" system true ""
expect "a vendor rule names a platform-private type" system \
    "echo 'allow zelksvc_client zelksvc_service:service_manager find;' \
        >> sepolicy/vendor-switch/property.te" \
    "the vendor half of the system shape's policy does not compile alone"
expect "a platform rule names a vendor type" system \
    "echo 'allow zelksvc_client vendor_zelk_prop:file read;' \
        >> sepolicy/platform/private/zelksvc_client.te" \
    "the platform half of the system shape's policy does not compile alone"
expect "a core domain host on /dev/vndbinder" vendor \
    "echo 'typeattribute zelk_test_host coredomain;' >> base/zelk_test.vendor.te" \
    "violated by allow zelk_test_host vndservicemanager:binder"
expect "the runner's shell on /dev/vndbinder, a core domain" vendor \
    "echo 'allow kernel vndbinder_device:chr_file { open read write ioctl };' \
        >> base/platform.te" \
    "violated by allow kernel vndbinder_device:chr_file"
expect "a vendor service on /dev/binder" system \
    "sed -i 's/^type zelksvc, domain, coredomain;/type zelksvc, domain;/' \
        sepolicy/platform/private/zelksvc.te" \
    "violated by allow zelksvc servicemanager:binder"
expect "add_service without its neverallow" vendor \
    "sed -i '/^neverallow { domain -\$1 }/d' base/te_macros" \
    "a domain without zelksvc_server may add zelksvc_service"
expect "the intruder's domain renamed" vendor \
    "sed -i 's/zelk_test_intruder/zelk_test_impostor/g' base/zelk_test.te \
        base/zelk_test.vendor.te" \
    "did not fail on add_service's neverallow alone"
expect "the intruder's rule with a syntax slip" system \
    "sed -i '/^intruder=/s/ add;/ add/' base/build-policy.sh" \
    "did not fail on add_service's neverallow alone"
expect "no switch property" vendor \
    "sed -i '/^ro.vendor.zelk.enable/d' sepolicy/vendor-switch/property_contexts" \
    "property_contexts does not name ro.vendor.zelk.enable"
# The switch's rules are the host's read and vendor_init's set, no fewer and no more.
only_rules="are not the host attribute's read and vendor_init's set alone"
expect "set_prop without the set" vendor \
    "sed -i '/^allow \$1 \$2:property_service set;\$/d' base/te_macros" "$only_rules"
expect "the host may set the switch too" system \
    "echo 'set_prop(zelksvc_client, vendor_zelk_prop)' >> sepolicy/vendor-switch/property.te" \
    "$only_rules"
expect "every domain may read the switch" vendor \
    "echo 'get_prop(domain, vendor_zelk_prop)' >> sepolicy/vendor-switch/property.te" \
    "$only_rules"

[ "$failures" = 0 ] || { echo "policy-build-test.sh: $failures of $cases failed"; exit 1; }
echo "policy-build-test.sh: $cases cases as expected"
