#!/usr/bin/env bash
# What the Android.bp checks must refuse: each case changes a copy of Android.bp, sepolicy/ and
# the services' .rc files in one way, then runs one check, which must fail saying the expected
# thing, or pass when nothing was changed.
#
#   checks-test.sh SOURCE_DIR [LD_CONFIG]   (LD_CONFIG: Android 10's ld.config.txt, whose copy
#                                          the linker check's cases change; none: no such cases)
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source_dir="${1:?usage: checks-test.sh SOURCE_DIR [LD_CONFIG]}" ld_config_file="${2:-}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

soong10=(/usr/bin/python3 "$HERE/check-soong10.py" "$HERE/soong10-properties.txt" Android.bp)
service_paths=(/usr/bin/python3 "$HERE/check-service-paths.py" .)
ld_config=(/usr/bin/python3 "$HERE/check-ld-config.py" . ld.config.txt)

failures=0 cases=0
# expect NAME CHECK CHANGE STDERR: CHANGE runs in a fresh copy (and must change it, unless STDERR
# is empty), then CHECK (the name of one of the arrays above) runs there; it must fail with
# STDERR in its output, or pass when STDERR is empty.
expect() {
    local name="$1" check="$2" change="$3" expected="$4" dir="$scratch/case" status=0
    local -n command="$check"
    cases=$((cases + 1))
    rm -rf "$dir"
    mkdir -p "$dir/tools"
    cp -R "$source_dir/Android.bp" "$source_dir/sepolicy" "$dir/"
    cp -R "$source_dir/tools/zelksvc-service" "$dir/tools/"
    [ -z "$ld_config_file" ] || cp "$ld_config_file" "$dir/ld.config.txt"
    cp -R "$dir" "$scratch/before"
    (cd "$dir" && eval "$change")
    if [ -n "$expected" ] && diff -r -q "$scratch/before" "$dir" > /dev/null; then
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

# Module types and properties: Android 11's partition, which Android 10's Soong refuses as an
# unknown property, a later version's module type, another type's property (a genrule has no
# stem), and a nested property, checked by its full name.
expect "intact" soong10 true ""
expect "system_ext_specific" soong10 \
    "sed -i '/name: \"libzelksvc.system\",/a\\    system_ext_specific: true,' Android.bp" \
    'cc_library_shared "libzelksvc.system": property "system_ext_specific" is not one'
expect "module type" soong10 "sed -i 's/^genrule {/bootclasspath_fragment {/' Android.bp" \
    'bootclasspath_fragment "zelksvc_wire_golden_text": module type bootclasspath_fragment'
expect "property of another type" soong10 \
    "sed -i '/name: \"zelksvc_wire_golden_text\",/a\\    stem: \"x\",' Android.bp" \
    'genrule "zelksvc_wire_golden_text": property "stem" is not one'
expect "nested property" soong10 \
    "sed -i '/name: \"libzelksvc\",/a\\    target: { android: { cflags: [\"-DX\"] } },' Android.bp" \
    'cc_library_shared "libzelksvc": property "target.android.cflags" is not one'

# The services' paths: a label for a partition that Android 10 lacks, an .rc file that starts
# another path, and a service module moved off its partition.
expect "intact" service_paths true ""
expect "system_ext label" service_paths \
    "sed -i 's|^/system/bin/|/system_ext/bin/|' sepolicy/platform/private/file_contexts" \
    'sepolicy/platform/private/file_contexts labels /system/bin/zelksvc-service not at all'
expect "rc path" service_paths \
    "sed -i 's| /system/bin/| /system_ext/bin/|' tools/zelksvc-service/zelksvc-service.system.rc" \
    'starts service zelksvc as /system_ext/bin/zelksvc-service, but the module installs'
expect "module off its partition" service_paths \
    "sed -i '/name: \"zelksvc-service\",/,/^}/{/vendor: true,/d}' Android.bp" \
    'starts service zelksvc as /vendor/bin/zelksvc-service, but the module installs /system/bin'

# The linker's search paths: a library installed in a subfolder, and a partition's library folder
# taken out of its section's search paths.
if [ -n "$ld_config_file" ]; then
    expect "intact" ld_config true ""
    expect "library in a subfolder" ld_config \
        "sed -i '/name: \"libzelksvc\",/a\\    relative_install_path: \"hw\",' Android.bp" \
        'zelksvc-service in /vendor/bin ([vendor]) cannot load libzelksvc from /vendor/lib/hw'
    expect "search path gone" ld_config \
        "sed -i '/^namespace.default.search.paths  = \/system\/\${LIB}\$/d' ld.config.txt" \
        'zelksvc-service.system in /system/bin ([system]) cannot load libzelksvc.system'
fi

[ "$failures" = 0 ] || { echo "checks-test.sh: $failures of $cases failed"; exit 1; }
echo "checks-test.sh: $cases cases as expected"
