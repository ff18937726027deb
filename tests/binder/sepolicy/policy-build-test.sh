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

# NAME | SHAPE | CHANGE (run in the copy: sepolicy/ and base/, the test base) | WHAT STDERR SAYS
# ("" = the build passes)
CASES=(
    "intact|vendor|true|"
    "intact|system|true|"
    "vendor rule names a platform-private type|system|echo 'allow zelksvc_client zelksvc_service:service_manager find;' >> sepolicy/vendor/property.te|the vendor half of the system shape's policy does not compile alone"
    "platform rule names a vendor type|system|echo 'allow zelksvc_client vendor_zelk_prop:file read;' >> sepolicy/platform/private/zelksvc_client.te|the platform half of the system shape's policy does not compile alone"
    "a core domain host on /dev/vndbinder|vendor|echo 'typeattribute zelk_test_host coredomain;' >> base/zelk_test.vendor.te|violated by allow zelk_test_host vndservicemanager:binder"
    "a vendor service on /dev/binder|system|sed -i 's/^type zelksvc, domain, coredomain;/type zelksvc, domain;/' sepolicy/platform/private/zelksvc.te|violated by allow zelksvc servicemanager:binder"
    "add_service without its neverallow|vendor|sed -i '/^neverallow { domain -\$1 }/d' base/te_macros|a domain without zelksvc_server may add zelksvc_service"
    "the intruder's domain renamed|vendor|sed -i 's/zelk_test_intruder/zelk_test_impostor/g' base/zelk_test.te base/zelk_test.vendor.te|did not fail on add_service's neverallow alone"
    "the intruder's rule with a syntax slip|system|sed -i '/^intruder=/s/ add;/ add/' base/build-policy.sh|did not fail on add_service's neverallow alone"
    "no switch property|vendor|sed -i '/^ro.vendor.zelk.enable/d' sepolicy/vendor/property_contexts|property_contexts does not name ro.vendor.zelk.enable"
)

failures=0
for row in "${CASES[@]}"; do
    IFS='|' read -r name shape change expected <<< "$row"
    dir="$scratch/case"
    rm -rf "$dir"
    mkdir -p "$dir"
    cp -R "$source_dir/sepolicy" "$dir/sepolicy"
    cp -R "$source_dir/tests/binder/sepolicy" "$dir/base"
    (cd "$dir" && eval "$change")
    status=0
    { bash "$dir/base/build-policy.sh" "$shape" "$dir/sepolicy" "$dir/out" &&
        bash "$dir/base/check-property.sh" "$dir/sepolicy/vendor" "$dir/out/sepolicy" \
            "$source_dir/src/zelkClient.cpp"; } > "$dir/stdout" 2> "$dir/stderr" || status=$?
    if [ -z "$expected" ]; then
        [ "$status" = 0 ] || { echo "FAIL [$name, $shape]: the build failed:"; cat "$dir/stderr"; }
        [ "$status" = 0 ] || failures=$((failures + 1))
    elif [ "$status" = 0 ] || ! grep -q -F -- "$expected" "$dir/stderr"; then
        echo "FAIL [$name, $shape]: status $status, expected a failure saying: $expected"
        sed 's/^/    /' "$dir/stderr"
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ] || { echo "policy-build-test.sh: $failures of ${#CASES[@]} failed"; exit 1; }
echo "policy-build-test.sh: ${#CASES[@]} cases as expected"
