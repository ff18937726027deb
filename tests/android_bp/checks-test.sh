#!/usr/bin/env bash
# What the Android.bp checks must refuse: each case changes a copy of Android.bp, sepolicy/ and
# the services' .rc files in one way, then runs one check, which must fail saying the expected
# thing, or pass when nothing was changed.
#
#   checks-test.sh SOURCE_DIR [CACHE]   (CACHE: Android's fetched sources, SOURCE_DIR/build/.cache)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source_dir="${1:?usage: checks-test.sh SOURCE_DIR [CACHE]}"
cache="$(cd "${2:-$source_dir/build/.cache}" && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

soong10=(/usr/bin/python3 "$HERE/check-soong10.py" "$HERE/soong10-properties.txt" Android.bp)
service_paths=(/usr/bin/python3 "$HERE/check-service-paths.py" .)
install_paths=(/usr/bin/python3 "$HERE/check-install-paths.py" . "$cache/build-make"
               "$cache/system-core/rootdir/etc/ld.config.txt")
# The same on a product without a product partition, which installs /product in system/product.
install_paths_folded=("${install_paths[@]}" --product-folder system/product)
consumer_headers=(/usr/bin/python3 "$HERE/include-folders.py" "$HERE/platform-exports.txt" "$cache"
                  zelksvc_consumer.system Android.bp tests/android_bp/consumer/Android.bp
                  --needs include/IZelksvc.h)

failures=0 cases=0
# expect NAME CHECK CHANGE STDERR: CHANGE runs in a fresh copy (and must change it, unless STDERR
# is empty or CHANGE is "as-is": the check alone differs), then CHECK (the name of one of the
# arrays above) runs there; it must fail with STDERR in its output, or pass when STDERR is empty.
expect() {
    local name="$1" check="$2" change="$3" expected="$4" dir="$scratch/case" status=0
    local -n command="$check"
    cases=$((cases + 1))
    rm -rf "$dir"
    mkdir -p "$dir/tools" "$dir/tests/android_bp"
    cp -R "$source_dir/Android.bp" "$source_dir/sepolicy" "$source_dir/include" "$dir/"
    cp -R "$source_dir/tools/zelksvc-service" "$dir/tools/"
    cp -R "$source_dir/tests/android_bp/consumer" "$dir/tests/android_bp/"
    cp -R "$source_dir/tests/device" "$dir/tests/"
    cp -R "$dir" "$scratch/before"
    [ "$change" = as-is ] || (cd "$dir" && eval "$change")
    if [ -n "$expected" ] && [ "$change" != as-is ] \
        && diff -r -q "$scratch/before" "$dir" > /dev/null; then
        echo "FAIL [$name, $check]: the change left the copy as it was"
        failures=$((failures + 1))
        rm -rf "$scratch/before"
        return
    fi
    rm -rf "$scratch/before"
    (cd "$dir" && "${command[@]}") > "$scratch/stdout" 2> "$scratch/stderr" || status=$?
    if [ -z "$expected" ] && [ "$status" = 0 ]; then return; fi
    if [ -n "$expected" ] && [ "$status" = 1 ] && grep -q -F -- "$expected" "$scratch/stderr"; then
        return
    fi
    echo "FAIL [$name, $check]: status $status, expected ${expected:-a check that passes}"
    sed 's/^/    /' "$scratch/stderr"
    failures=$((failures + 1))
}

# Module types and properties: later partitions and properties, which Android 10's Soong refuses
# as unknown properties, a later version's module type, another type's property (a genrule has
# no stem), and a nested property, checked by its full name.
expect "intact" soong10 true ""
expect "system_ext_specific" soong10 \
    "sed -i '/name: \"libzelksvc.system\",/a\\    system_ext_specific: true,' Android.bp" \
    'cc_library_shared "libzelksvc.system": property "system_ext_specific" is not one'
expect "apex_available" soong10 \
    "sed -i '/name: \"libzelksvc\",/a\\    apex_available: [\"x\"],' Android.bp" \
    'cc_library_shared "libzelksvc": property "apex_available" is not one'
expect "module type" soong10 "sed -i 's/^genrule {/bootclasspath_fragment {/' Android.bp" \
    'bootclasspath_fragment "zelksvc_wire_golden_text": module type bootclasspath_fragment'
expect "property of another type" soong10 \
    "sed -i '/name: \"zelksvc_wire_golden_text\",/a\\    stem: \"x\",' Android.bp" \
    'genrule "zelksvc_wire_golden_text": property "stem" is not one'
expect "nested property" soong10 \
    "sed -i '/name: \"libzelksvc\",/a\\    target: { android: { cflags: [\"-DX\"] } },' Android.bp" \
    'cc_library_shared "libzelksvc": property "target.android.cflags" is not one'

# The services' paths: a label for a partition that Android 10 lacks, a label for one of the
# product's two real paths only, a second type for the path, a label for a shorter path (SELinux
# matches the whole path), an .rc file that starts another path, and a service module moved off
# its partition.
platform_labels=sepolicy/platform/private/file_contexts vendor_labels=sepolicy/vendor/file_contexts
expect "intact" service_paths true ""
expect "system_ext label" service_paths \
    "sed -i 's|^/(product[|]system/product)/|/system_ext/|' $platform_labels" \
    'sepolicy/platform/private/file_contexts labels /product/bin/zelksvc-service not at all'
expect "one product path" service_paths \
    "sed -i 's|^/(product[|]system/product)/|/product/|' $platform_labels" \
    'labels /system/product/bin/zelksvc-service not at all'
expect "second type" service_paths \
    "echo '/vendor/bin/zelksvc-service u:object_r:vendor_file:s0' >> $vendor_labels" \
    'labels /vendor/bin/zelksvc-service zelksvc_exec and vendor_file, not zelksvc_exec alone'
expect "shorter path" service_paths \
    "sed -i 's|^/vendor/bin/zelksvc-service |/vendor/bin/zelksvc |' $vendor_labels" \
    'sepolicy/vendor/file_contexts labels /vendor/bin/zelksvc-service not at all'
expect "rc path" service_paths \
    "sed -i 's| /product/bin/| /system_ext/bin/|' tools/zelksvc-service/zelksvc-service.system.rc" \
    'starts service zelksvc as /system_ext/bin/zelksvc-service, but the module installs'
expect "module off its partition" service_paths \
    "sed -i '/name: \"zelksvc-service\",/,/^}/{/vendor: true,/d}' Android.bp" \
    '"zelksvc-service": /system/bin/zelksvc-service: no file_contexts known for that partition'

# Where the files install: the system shape put back in /system, inside mainline_system's paths;
# a product whose /product is system/product, the same; a service on /product_services, whose
# bin folder no dir.* line of ld.config.txt names; a vendor benchmark that tradefed runs from
# /data/local/tmp (the generated config), and system tests run from the vendor folder, each in a
# section not its shape's; the vendor library on /odm, which the vendor section searches, and its
# service and tests there, which it runs (both pass).
expect "intact" install_paths true ""
expect "system shape in /system" install_paths \
    "sed -i '/name: \"libzelksvc.system\",/,/^}/{/product_specific: true,/d}' Android.bp" \
    '"libzelksvc.system" installs system/lib/libzelksvc.so, inside mainline_system.mk'
expect "product in system/product" install_paths_folded as-is \
    '"zelksvc-service.system" installs system/product/bin/zelksvc-service, inside mainline_system'
expect "service on product_services" install_paths \
    "sed -i '/name: \"zelksvc-service.system\",/,/^}/s/product_/&services_/' Android.bp" \
    'gives /product_services/bin/zelksvc-service the section of no dir.* line, not system'
expect "library in a subfolder" install_paths \
    "sed -i '/name: \"libzelksvc\",/a\\    relative_install_path: \"hw\",' Android.bp" \
    "\"libzelksvc\": /vendor/lib/hw is not in the [vendor] section's search paths"
expect "generated config" install_paths \
    "sed -i '/name: \"zelksvc_hint_benchmark\",/,/^}/{/test_config_template/d}' Android.bp" \
    'gives /data/local/tmp/zelksvc_hint_benchmark/zelksvc_hint_benchmark the section unrestricted'
expect "system test in the vendor folder" install_paths \
    "sed -i 's|/system_test_template.xml\"|/vendor_test_template.xml\"|' Android.bp" \
    'zelksvc_conformance_test.system the section vendor, not system'
expect "vendor shape on odm" install_paths \
    "sed -i 's/^    vendor: true,/    device_specific: true,/' Android.bp" ""

# The consumer's headers: without the library's export_shared_lib_headers, Soong gives it no
# folder that holds binder/IInterface.h.
expect "intact" consumer_headers true ""
expect "no exported headers" consumer_headers \
    "sed -i '/name: \"libzelksvc.system\",/,/^}/{/export_shared_lib_headers/,/],/d}' Android.bp" \
    'binder/IInterface.h, which include/IZelksvc.h includes, is in none of the folders'

[ "$failures" = 0 ] || { echo "checks-test.sh: $failures of $cases failed"; exit 1; }
echo "checks-test.sh: $cases cases as expected"
