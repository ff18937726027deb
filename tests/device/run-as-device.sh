#!/bin/sh
# device.test_modules: Android.bp's test modules of the build's shape, run as a device runs them.
# In the binder VM, under tests/binder/run-in-vm.sh (policy enforced, the shape's manager and logd
# up), as root in the guest:
#   1. the device's files, where BUILD/device/layout.sh says (Android.bp's install paths and the
#      tests' tradefed configs): the library, the reference service, each test; the device liblog
#      (liblog-device, logd's writer and reader) in /system/LIB, the LLNDK's folder;
#   2. the switch from /vendor/build.prop, as init loads it (init-property-loader), into the store
#      every process reads (ZELK_HOST_PROPERTIES, the VM's stand-in for bionic's property area);
#   3. the reference service as its .rc file says: its user and groups (init-service), its domain;
#   4. each test as tradefed runs it on a userdebug device: as root in su, from its device path,
#      a gtest with --gtest_output=xml:, the benchmark with --benchmark_format=json, each to pass;
#   5. each once more as a user build's shell (uid shell, the log group, the domain shell), where
#      the policy decides: the result must be the one the policy gives the shape (table below).
#   6. the library test as su once more with the switch off, and with the service gone.
# ld.config.txt picks a binary's section by its folder; glibc's ld.so has no namespaces, so the
# section's search paths (the default namespace's and those it links to) are LD_LIBRARY_PATH.
# Outside an enforcing VM it exits 77, ctest's skip. Busybox applets only.
#
#   run-as-device.sh BUILD VM_SELINUX_SH
set -eu
usage="usage: run-as-device.sh BUILD VM_SELINUX_SH"
build="${1:?$usage}" selinux_sh="${2:?$usage}"
if [ "$(cat /sys/fs/selinux/enforce 2>/dev/null)" != 1 ] || [ ! -S /dev/socket/logdw ]; then
    echo "SKIP: not in the binder VM with SELinux enforcing and logd up"
    exit 77
fi
out="$build/out"
# shellcheck source=/dev/null
. "$build/device/layout.sh"
shape=$(sed -n 's/^ZELK_BINDER_SHAPE:[A-Z]*=//p' "$build/CMakeCache.txt")
scratch="${ZELK_BINDER_SCRATCH:-/tmp}/device-tests"
rm -rf "$scratch"
mkdir -p "$scratch"
# Android's ids (private/android_filesystem_config.h): shell and log.
shell_uid=2000 log_gid=1007
failures=0 service=""
trap 'kill $service 2>/dev/null || true; rm -f /vendor/build.prop' EXIT
fail() {
    echo "FAIL [$shape] $*"
    failures=$((failures + 1))
}

echo "--- the $shape shape's files at their device paths"
install_file() { # FROM TO
    mkdir -p "$(dirname "$2")"
    cp "$1" "$2"
    chmod 0755 "$2"
    echo "    $2"
}
install_file "$out/libzelksvc.so" "$layout_library"
install_file "$out/zelksvc-service" "$layout_service"
install_file "$out/liblog-device/liblog.so" "/system/$layout_lib/liblog.so"
for test in $layout_tests; do
    install_file "$build/device/${test%%:*}" "${test#*:}"
done
# As init.rc makes it: where tradefed has a test write its report.
mkdir -p /data/local/tmp
chown $shell_uid:$shell_uid /data/local/tmp
chmod 0771 /data/local/tmp

echo "--- the switch from /vendor/build.prop, as init loads it"
store="$scratch/property-store"
mkdir -p /vendor
printf '%s\n' "ro.vendor.zelk.enable=true" > /vendor/build.prop
status=0
sh "$selinux_sh" run init "$out/init-property-loader" "$store" > "$scratch/init.log" 2>&1 ||
    status=$?
[ "$status" = 0 ] ||
    { cat "$scratch/init.log"; fail "init-property-loader ended with status $status"; exit 1; }
grep -q '^ro.vendor.zelk.enable=true$' "$store" ||
    { cat "$scratch/init.log"; fail "init did not set the switch"; exit 1; }
chmod 0644 "$store"

# device_run LOG DOMAIN [init-service OPTION]...: $program with $arguments as a device's process:
# the section's search paths, the property store, then (for a uid of its own) what init-service
# does, in DOMAIN; its output in LOG, its status in $status.
device_run() {
    log=$1 domain=$2
    shift 2
    status=0
    env LD_LIBRARY_PATH="$layout_search_paths" ZELK_HOST_PROPERTIES="$store" \
        "$out/init-service" "$@" -- sh "$selinux_sh" run "$domain" "$program" $arguments \
        > "$log" 2>&1 < /dev/null || status=$?
}

echo "--- $layout_service as its .rc file says: uid $layout_service_user," \
    "groups $layout_service_groups, the domain zelksvc"
env LD_LIBRARY_PATH="$layout_search_paths" ZELK_HOST_PROPERTIES="$store" "$out/init-service" \
    --user "$layout_service_user" --groups "$layout_service_groups" -- \
    sh "$selinux_sh" run zelksvc "$layout_service" > "$scratch/service.log" 2>&1 &
service=$!
tries=0
until grep -q registered "$scratch/service.log" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -le 500 ] && kill -0 "$service" 2>/dev/null ||
        { cat "$scratch/service.log"; fail "zelksvc-service did not register"; exit 1; }
    sleep 0.01
done

# The report's figures: gtest's XML, the benchmark's JSON.
xml_totals() { # XML: "tests=N failures=N errors=N skipped=N" of its <testsuites> line
    number='"\([0-9]*\)"' totals='tests=\1 failures=\2 errors=\3'
    sed -n "s/.*<testsuites tests=$number failures=$number.* errors=$number.*/$totals/p" "$1" |
        head -n 1 | tr -d '\n'
    printf ' skipped=%s\n' "$(grep -c '<skipped' "$1" || true)"
}
# A benchmark's real_time from --benchmark_format=json output.
real_time() { # JSON NAME
    awk -v name="\"$2\"," '$1 == "\"name\":" && $2 == name { found = 1 }
        found && $1 == "\"real_time\":" { sub(",", "", $2); print $2; exit }' "$1"
}

# su_gtest NAME PROGRAM RUN SKIPPED: the gtest PROGRAM as su, its report
# /data/local/tmp/NAME.xml; it must pass with SKIPPED cases skipped. RUN names its logs.
su_gtest() {
    name=$1 program=$2 run=$3 skipped=$4
    report="/data/local/tmp/$name.xml"
    rm -f "$report"
    arguments="--gtest_output=xml:$report"
    cd "$(dirname "$program")"
    device_run "$scratch/$name.$run.log" su
    cd /
    cp "$report" "$scratch/$name.$run.xml" 2>/dev/null || true
    totals=$(xml_totals "$report" 2>/dev/null || true)
    case "$status $totals" in
        "0 tests="*" failures=0 errors=0 skipped=$skipped") echo "ok   $name ($run): $totals" ;;
        *) fail "$name ($run: status $status, $totals):"; cat "$scratch/$name.$run.log" ;;
    esac
}

echo "--- as tradefed runs them on a userdebug device: root, in su"
for test in $layout_tests; do
    name=${test%%:*} program=${test#*:}
    case "$name" in
        *benchmark*)
            arguments="--benchmark_format=json"
            cd "$(dirname "$program")"
            device_run "$scratch/$name.su.json" su
            cd /
            ping=$(real_time "$scratch/$name.su.json" BM_PingService)
            hint=$(real_time "$scratch/$name.su.json" BM_Hint)
            if [ "$status" != 0 ] || [ -z "$ping" ] || [ -z "$hint" ] ||
                grep -q '"error_occurred": true' "$scratch/$name.su.json"; then
                fail "$name (status $status):"
                cat "$scratch/$name.su.json"
            else
                echo "ok   $name: BM_Hint $hint, BM_PingService $ping (ns a call)," \
                    "the hint $(awk -v h="$hint" -v p="$ping" 'BEGIN { printf "%.2f", h / p }')" \
                    "times a bare ping"
            fi ;;
        *)
            su_gtest "$name" "$program" su 0
            # The library test says where the linker found the library: the section's folder.
            case "$name" in
                zelksvc_library_test*) library_test=$test
                    grep -qF "\"$layout_library\"" "$scratch/$name.su.xml" ||
                        fail "$name loaded libzelksvc.so from elsewhere than $layout_library" ;;
            esac ;;
    esac
done

# As a user build's shell, each test's result is the policy's. Each row: the shape, the test's
# name less its shape's suffix, how it ends (status, or "gtest" for a report with failures),
# a text of its output or report, and the denial it causes (scontext shell).
#   vendor  no core domain but su may open /dev/vndbinder: libbinder ends a process that cannot
#           (LOG_ALWAYS_FATAL, SIGABRT); the checker's test says so first and fails each case.
#   system  shell finds "zelksvc" (service_manager_type) but may not call it: no hint arrives, no
#           transaction answers.
expected="$scratch/shell-expected"
cat > "$expected" <<'EOF'
vendor|zelksvc_library_test|134|Binder driver could not be opened|tcontext=u:object_r:vndbinder_device:s0 tclass=chr_file
vendor|zelksvc_conformance_test|gtest|/dev/vndbinder: Permission denied|tcontext=u:object_r:vndbinder_device:s0 tclass=chr_file
vendor|zelksvc_hint_benchmark|134|Binder driver could not be opened|tcontext=u:object_r:vndbinder_device:s0 tclass=chr_file
system|zelksvc_library_test|gtest|transaction 2 failed|tcontext=u:r:zelksvc:s0 tclass=binder
system|zelksvc_conformance_test|gtest|FAILED_TRANSACTION|tcontext=u:r:zelksvc:s0 tclass=binder
system|zelksvc_hint_benchmark|0|zelksvc does not answer a ping|tcontext=u:r:zelksvc:s0 tclass=binder
EOF
echo "--- as a user build's shell: uid $shell_uid, the log group, the domain shell"
for test in $layout_tests; do
    name=${test%%:*} program=${test#*:}
    row=$(grep "^$shape|${name%.system}|" "$expected") || { fail "$name: no row"; continue; }
    ends=$(echo "$row" | cut -d'|' -f3) text=$(echo "$row" | cut -d'|' -f4)
    denial=$(echo "$row" | cut -d'|' -f5)
    mark="device.test_modules: $shape $name as shell $$ $(cat /proc/uptime)"
    echo "$mark" > /dev/kmsg
    report="/data/local/tmp/$name.shell.xml"
    rm -f "$report"
    case "$name" in
        *benchmark*) arguments="--benchmark_format=json" ;;
        *) arguments="--gtest_output=xml:$report" ;;
    esac
    cd "$(dirname "$program")"
    device_run "$scratch/$name.shell.log" shell --user $shell_uid \
        --groups $shell_uid,$log_gid
    cd /
    [ -f "$report" ] && cat "$report" >> "$scratch/$name.shell.log"
    case "$ends" in
        gtest) [ "$status" = 1 ] &&
                   grep -q '<testsuites tests="[0-9]*" failures="[1-9]' "$report" ;;
        *) [ "$status" = "$ends" ] ;;
    esac || { fail "$name as shell ended with status $status, not as '$ends'"; }
    grep -qF -- "$text" "$scratch/$name.shell.log" ||
        { fail "$name as shell: no \"$text\""; sed 's/^/    /' "$scratch/$name.shell.log"; }
    # The kernel's audit line comes a moment after the refused call returns: 2 s at most.
    tries=20
    until dmesg | awk -v mark="$mark" 'seen; index($0, mark) { seen = 1 }' |
            grep "avc:  denied" | grep "scontext=u:r:shell:s0" | grep -qF -- "$denial"; do
        tries=$((tries - 1))
        [ $tries -gt 0 ] || { fail "$name as shell: no denial with $denial"; break; }
        sleep 0.1
    done
    echo "shell $name: status $status, \"$text\", denied $denial"
done

# The library test reads the device's state and expects what the library does with it: with the
# switch off (init found no line: a store without it), then on with the service gone, where its
# temperatures case skips.
echo "--- the library test as su with the switch off, then with no service"
name=${library_test%%:*} program=${library_test#*:}
switch_on=$store store="$scratch/property-store.off"
: > "$store"
chmod 0644 "$store"
su_gtest "$name" "$program" switch-off 0
store=$switch_on
kill "$service" 2>/dev/null || true
wait "$service" 2>/dev/null || true
service=""
case "$shape" in vendor) tool=vndservice ;; *) tool=service ;; esac
tries=0
until sh "$selinux_sh" run su "$out/$tool" check zelksvc 2>&1 | grep -q "not found"; do
    tries=$((tries + 1))
    [ $tries -le 100 ] || { fail "the manager never dropped zelksvc"; break; }
    sleep 0.05
done
su_gtest "$name" "$program" no-service 1

if [ $failures -gt 0 ]; then
    echo "device.test_modules ($shape shape): $failures failed"
    exit 1
fi
echo "device.test_modules ($shape shape): every test module passed from its device path as su," \
    "and as shell ended as the policy says"
