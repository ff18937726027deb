#!/bin/sh
# binder.selinux: what the library does when a rule of our policy (sepolicy/) is missing, that no
# domain without the server attribute can pose as the service, and how the checker and Android's
# service tool run from a device's shell. The same cases on both shapes (ZELK_BINDER_SHAPE in
# BUILD/CMakeCache.txt): vendor, on /dev/vndbinder with vndservicemanager; system, on /dev/binder
# with servicemanager.
#
# In the binder VM, under tests/binder/run-in-vm.sh (policy enforced, the shape's manager up), as
# the hint host's test domain: each case loads the policy less one rule in place of the full one
# (no new boot), starts zelksvc-service in its domain and a hint from zelk-hint, and checks the
# hint's result, the library's line and the denial. The switch's cases set it as Android's init
# does, from /vendor/build.prop, in place of the hint host's own --enable. The full policy is
# loaded again at the end, and when the run is interrupted or ended (INT, TERM), which the last
# case checks. Outside an enforcing VM it exits 77, ctest's skip. Busybox applets only, for the
# 32-bit Arm guest.
#
#   selinux-rules.sh BUILD VM_SELINUX_SH
set -eu
usage="usage: selinux-rules.sh BUILD VM_SELINUX_SH"
build="${1:?$usage}" selinux_sh="${2:?$usage}"
if [ "$(cat /sys/fs/selinux/enforce 2>/dev/null)" != 1 ]; then
    echo "SKIP: SELinux is not enforcing here (the test runs in the binder VM)"
    exit 77
fi
# (in the foreground only: in the background a function is a subshell, and $! would be its pid)
selinux() { sh "$selinux_sh" "$@"; }

# What differs between the shapes: the manager, and the device node the host's libbinder opens.
shape=$(sed -n 's/^ZELK_BINDER_SHAPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
case "$shape" in
    vendor) manager=vndservicemanager node_type=vndbinder_device tool=vndservice ;;
    system) manager=servicemanager node_type=binder_device tool=service ;;
    *) echo "selinux-rules.sh: unknown shape '$shape' in $build/CMakeCache.txt" >&2; exit 1 ;;
esac
# What differs between the platform versions. Android 10's manager logs to its stderr (the
# manager's log file), names the service in a denial "service=", and logs a refused registration
# and a service's death. Android 14's logs to the kernel's log, names it "name=", and logs neither
# (it replaces a dead registration when the name is registered again).
version=$(sed -n 's/^ZELK_ANDROID_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
version=${version:-10}
case "$version" in
    10) named=service=zelksvc manager_own_log=yes ;;
    14) named=name=zelksvc manager_own_log=no ;;
    *) echo "selinux-rules.sh: unknown version '$version' in $build/CMakeCache.txt" >&2; exit 1 ;;
esac
out="$build/out" policy="$build/selinux/sepolicy"
manager_log="$build/$manager.log"
scratch="${ZELK_BINDER_SCRATCH:-/tmp}/selinux-rules"
rm -rf "$scratch"
mkdir -p "$scratch"
info=com.example.app/com.example.app:ui/1.0/4242
failures=0 service="" real="" pause=""
echo "binder.selinux: Android $version, the $shape shape, $manager, policy $policy"

# Whatever ends the run, the next test in this boot runs under the full policy.
restore() {
    for pid in $service $real $pause; do kill -9 "$pid" 2>/dev/null || true; done
    selinux load "$policy"
}
trap restore EXIT
trap 'restore; trap - EXIT; exit 130' INT
trap 'restore; trap - EXIT; exit 143' TERM

fail() {
    echo "FAIL [$shape, $case]: $*"
    failures=$((failures + 1))
}
# expect_line FILE TEXT...: FILE has a line holding every TEXT.
expect_line() {
    file=$1
    shift
    found=$(cat "$file")
    for text in "$@"; do found=$(printf '%s\n' "$found" | grep -F -- "$text" || true); done
    [ -n "$found" ] || { fail "no line with: $* in $(basename "$file"):"; sed 's/^/    /' "$file"; }
}
# manager_since MARK: the manager's log after its first MARK lines.
manager_since() { tail -n +"$(($1 + 1))" "$manager_log"; }

# start_service DOMAIN [ARG]...: zelksvc-service in DOMAIN; waits for it to register or to end.
# Sets $service (its pid, or empty once it ended) and $service_log.
start_service() {
    domain=$1
    shift
    service_log="$scratch/$case.$domain.service.log"
    sh "$selinux_sh" run "$domain" "$out/zelksvc-service" "$@" > "$service_log" 2>&1 &
    service=$!
    tries=0
    # (the background shell may not have made the log file yet)
    while ! grep -q registered "$service_log" 2>/dev/null; do
        if ! kill -0 "$service" 2>/dev/null; then
            wait "$service" && service_status=0 || service_status=$?
            service=""
            return
        fi
        tries=$((tries + 1))
        [ $tries -le 500 ] ||
            { fail "$domain: zelksvc-service neither registered nor ended"; return; }
        sleep 0.01
    done
}
# stop_service: ends the registered service and, where the manager logs it, waits (5 s at most)
# for the manager to drop the name, so that the next case may register it again.
stop_service() {
    [ -n "$service" ] || return 0
    mark=$(wc -l < "$manager_log")
    kill -9 "$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
    service=""
    tries=0
    if [ "$manager_own_log" = no ]; then
        # Android's service tool asks the manager, as su, until the name is gone.
        until sh "$selinux_sh" run su "$out/$tool" check zelksvc 2>&1 |
                grep -q "not found"; do
            tries=$((tries + 1))
            [ $tries -le 100 ] || { fail "$manager never dropped zelksvc"; return; }
            sleep 0.05
        done
        return
    fi
    until manager_since "$mark" | grep -q -F "service 'zelksvc' died"; do
        tries=$((tries + 1))
        [ $tries -le 500 ] || { fail "$manager never logged that zelksvc died"; return; }
        sleep 0.01
    done
}
# run_logged LOG DOMAIN PROGRAM [ARG]...: PROGRAM in DOMAIN, its output in LOG, its status in
# $status.
run_logged() {
    log=$1
    shift
    status=0
    selinux run "$@" > "$log" 2>&1 || status=$?
}
# hint: zelk-hint (this domain: the host attribute) sends one hint; its output in $hint_log.
hint() {
    hint_log="$scratch/$case.hint.log"
    hint_status=0
    "$out/zelk-hint" --no-service --enable "$info" > "$hint_log" 2>&1 || hint_status=$?
}
# begin CASE POLICY: loads POLICY and marks where the case's log lines begin: a line of its own in
# the kernel's log (a count of dmesg's lines stops growing once the ring buffer is full), the
# line count of the manager's log file.
begin() {
    case=$1
    selinux load "$2"
    kernel_mark="binder.selinux: $shape $case $$ $(cat /proc/uptime)"
    echo "$kernel_mark" > /dev/kmsg
    manager_mark=$(wc -l < "$manager_log")
    # The second run of the "terminated" case waits here to be ended (wait, unlike a foreground
    # sleep, lets the trap run at once).
    if [ "${ZELK_SELINUX_RULES_PAUSE:-}" = "$case" ]; then
        : > "$scratch/paused"
        sleep 600 &
        pause=$!
        wait "$pause"
    fi
}
since_begin() { # kernel|manager: that log since the case began, into $scratch/$case.WHERE.log
    if [ "$1" = kernel ] || [ "$manager_own_log" = no ]; then
        dmesg | awk -v mark="$kernel_mark" 'seen; index($0, mark) { seen = 1 }'
    else
        manager_since "$manager_mark"
    fi > "$scratch/$case.$1.log"
}
denied() { # where (kernel|manager) TEXT...: the denial was logged since the case began
    where=$1
    shift
    # The kernel's audit thread prints a denial after the refused call returns: give it 2 s.
    tries=20
    while since_begin "$where" && [ "$where" = kernel ] && [ "$tries" -gt 0 ] &&
        ! grep -F -- "avc:  denied" "$scratch/$case.$where.log" | grep -qF -- "$1"; do
        tries=$((tries - 1))
        sleep 0.1
    done
    expect_line "$scratch/$case.$where.log" "avc:  denied" "$@" "permissive=0"
}

# Each missing rule: the hint's result is 0, the library says why, and the denial names the rule.
begin no-find "$policy.no-find"
start_service zelksvc
hint
expect_line "$hint_log" "perf_hint_zelk(\"$info\") = 0"
expect_line "$hint_log" "zelksvc not alive"
denied manager "{ find }" "$named" "scontext=u:r:zelk_test_host:s0" \
    "tcontext=u:object_r:zelksvc_service:s0" "tclass=service_manager"
stop_service

begin no-call "$policy.no-call"
start_service zelksvc
hint
expect_line "$hint_log" "perf_hint_zelk(\"$info\") = 0"
expect_line "$hint_log" "setAppInfo transaction failed: FAILED_TRANSACTION"
denied kernel "{ call }" "scontext=u:r:zelk_test_host:s0" "tcontext=u:r:zelksvc:s0" "tclass=binder"
stop_service

begin no-add "$policy.no-add"
start_service zelksvc
if [ -n "$service" ] || [ "${service_status:-0}" = 0 ]; then
    fail "zelksvc-service registered, or ended with status 0"
fi
expect_line "$service_log" "cannot register \"zelksvc\""
denied manager "{ add }" "$named" "scontext=u:r:zelksvc:s0" \
    "tcontext=u:object_r:zelksvc_service:s0" "tclass=service_manager"
[ "$manager_own_log" = no ] ||
    expect_line "$scratch/$case.manager.log" "add_service('zelksvc'" "PERMISSION DENIED"
hint
expect_line "$hint_log" "perf_hint_zelk(\"$info\") = 0"
expect_line "$hint_log" "zelksvc not alive"
stop_service

# Without the shape's vndbinder_use (binder_use) for the host. vendor: the host may not open
# /dev/vndbinder (nor, as a vendor domain, /dev/binder, where Android 14's libbinder turns
# next), and libbinder ends the process (ProcessState cannot run without its driver) before the
# library can answer. system: /dev/binder is every core domain's, so the host opens it
# and is refused its call to servicemanager; the library finds no service.
begin no-binder-use "$policy.no-binder-use"
start_service zelksvc
hint
case "$shape" in
    vendor)
        [ "$hint_status" != 0 ] || fail "zelk-hint ended with status 0"
        expect_line "$hint_log" "Binder driver" "could not be opened"
        # Android 14's libbinder turns to /dev/binder when it may not use /dev/vndbinder (an
        # access(2) check, which the kernel does not log), and is refused that node too.
        refused_node=$node_type
        if [ "$version" = 14 ]; then
            expect_line "$hint_log" "/dev/vndbinder is unavailable. Using /dev/binder instead"
            refused_node=binder_device
        fi
        denied kernel "scontext=u:r:zelk_test_host:s0" "tcontext=u:object_r:$refused_node:s0" \
            "tclass=chr_file" ;;
    system)
        expect_line "$hint_log" "perf_hint_zelk(\"$info\") = 0"
        expect_line "$hint_log" "zelksvc not alive"
        denied kernel "{ call }" "scontext=u:r:zelk_test_host:s0" \
            "tcontext=u:r:servicemanager:s0" "tclass=binder" ;;
esac
stop_service

# The switch as a device sets it: a line of /vendor/build.prop, which init loads in vendor_init's
# context. init-property-loader (platform/propertyinfo) plays init: it runs as init, checks each
# line with libselinux against the loaded policy, logs a refused line as init logs it, and writes
# what it accepts to the property store that the hint host then reads (ZELK_HOST_PROPERTIES;
# zelk-hint sets nothing itself here). Each row: the case, the policy loaded (the full one, or the
# variant of that suffix: the policy's path may hold blanks), the value in build.prop, and the end
# of init's refusal line (none: the switch is set, the hint delivered).
store="$scratch/property-store"
refused_line="Do not have permissions to set 'ro.vendor.zelk.enable' to"
type_refusal="Property type check failed, value doesn't match expected type 'bool'"
while read -r case_name variant value refusal; do
    if [ "$variant" = full ]; then begin "$case_name" "$policy"
    else begin "$case_name" "$policy$variant"; fi
    mkdir -p /vendor
    printf '%s\n' "# the vendor partition's build properties" "ro.vendor.zelk.enable=$value" \
        > /vendor/build.prop
    rm -f "$store" "$scratch/$case.record"
    run_logged "$scratch/$case.init.log" init "$out/init-property-loader" "$store"
    [ "$status" = 0 ] || fail "init-property-loader ended with status $status"
    start_service zelksvc --record "$scratch/$case.record"
    hint_log="$scratch/$case.hint.log"
    ZELK_HOST_PROPERTIES="$store" "$out/zelk-hint" --no-service "$info" > "$hint_log" 2>&1 ||
        fail "zelk-hint ended with status $?"
    # -1 either way: delivered, or the switch off; the service's record tells which.
    expect_line "$hint_log" "perf_hint_zelk(\"$info\") = -1"
    if [ "$refusal" = none ]; then
        expect_line "$store" "ro.vendor.zelk.enable=$value"
        expect_line "$scratch/$case.record" "pid=4242"
        if grep -F "$refused_line" "$scratch/$case.init.log"; then
            fail "init refused the switch"
        fi
    else
        expect_line "$scratch/$case.init.log" \
            "$refused_line '$value' in property file '/vendor/build.prop': $refusal"
        if grep -q "ro.vendor.zelk.enable" "$store"; then fail "the switch reached the store"; fi
        if grep -q "pid=" "$scratch/$case.record" 2>/dev/null; then
            fail "the hint reached the service"
        fi
    fi
    stop_service
done <<EOF
switch-set full true none
no-set .no-set true SELinux permission check failed
bad-value full yes $type_refusal
EOF
# libselinux's denial of the missing set, as init logs it (the kernel does not see it).
case=no-set
expect_line "$scratch/no-set.init.log" "avc:  denied  { set }" "scontext=u:r:vendor_init:s0" \
    "tcontext=u:object_r:vendor_zelk_prop:s0" "tclass=property_service" "permissive=0"
rm -f /vendor/build.prop

# Under the full policy: a domain without the server attribute cannot register "zelksvc", nor
# take it over from the real service, whose hints keep arriving.
begin intruder "$policy"
start_service zelk_test_intruder
if [ -n "$service" ] || [ "${service_status:-0}" = 0 ]; then
    fail "the intruder registered \"zelksvc\""
fi
expect_line "$service_log" "cannot register \"zelksvc\""
denied manager "{ add }" "$named" "scontext=u:r:zelk_test_intruder:s0" \
    "tcontext=u:object_r:zelksvc_service:s0"
[ "$manager_own_log" = no ] ||
    expect_line "$scratch/$case.manager.log" "add_service('zelksvc'" "PERMISSION DENIED"
start_service zelksvc --record "$scratch/intruder.record"
real=$service real_log=$service_log
service=""
start_service zelk_test_intruder
[ -z "$service" ] || { fail "the intruder took \"zelksvc\" over"; stop_service; }
expect_line "$service_log" "cannot register \"zelksvc\""
service=$real service_log=$real_log real=""
hint
expect_line "$hint_log" "perf_hint_zelk(\"$info\") = -1"
expect_line "$scratch/intruder.record" "pid=4242"

# The checker and Android's service tool from a device's shell (docs/device-integration.md,
# "Checking a device"), the service still up. As the shell of a user build the checker gets no
# further than its binder on the vendor shape: the shell may not open /dev/vndbinder, and
# the checker says so. On the system shape the shell finds the name, as it may every
# servicemanager name, and is refused its first call to the service.
begin checker-as-shell "$policy"
# (every check, as docs/device-integration.md shows the run)
run_logged "$scratch/$case.log" shell "$out/zelksvc-conformance"
case "$shape" in
    vendor)
        [ "$status" != 0 ] || fail "zelksvc-conformance ended with status 0"
        if [ "$version" = 14 ]; then
            # Android 14's libbinder turns to /dev/binder, which the shell may open; the name is
            # not there (here no manager answers on it at all).
            expect_line "$scratch/$case.log" "/dev/vndbinder is unavailable. Using /dev/binder"
            expect_line "$scratch/$case.log" "FAIL registered"
        else
            # The checker opens the node before libbinder would, and says so.
            [ "$status" = 2 ] || fail "zelksvc-conformance ended with status $status, not 2"
            expect_line "$scratch/$case.log" \
                "cannot open the binder driver's node (/dev/vndbinder: Permission denied)"
            denied kernel "scontext=u:r:shell:s0" "tcontext=u:object_r:$node_type:s0" \
                "tclass=chr_file"
        fi ;;
    system)
        [ "$status" = 1 ] || fail "zelksvc-conformance ended with status $status, not 1"
        expect_line "$scratch/$case.log" "PASS registered"
        expect_line "$scratch/$case.log" "FAIL interface-descriptor" "FAILED_TRANSACTION"
        expect_line "$scratch/$case.log" "FAIL bad-token" "did not reach the service"
        expect_line "$scratch/$case.log" "1 passed, 9 failed"
        denied kernel "{ call }" "scontext=u:r:shell:s0" "tcontext=u:r:zelksvc:s0" \
            "tclass=binder" ;;
esac

# As su on a userdebug build (adb root), Android 10's su: a core domain, permissive, and on
# /dev/vndbinder too (vndbinder_use), to which every domain but init may hand references. Android's
# service tool (vndservice on the vendor shape), as the demo runs it, lists the names and calls
# the service, and the checker passes every check, the robustness check last. su goes ahead with
# what no rule grants it, and nothing logs that, as on a device, where su does not audit it:
# not the kernel, not the manager (whose audit callback complains of a listing, which names no
# service).
no_denial() { # nothing was logged since the case began
    for where in kernel manager; do
        since_begin "$where"
        if grep -q -e "avc:  denied" -e "audit data" "$scratch/$case.$where.log"; then
            fail "the $where logged su's $1:"
            sed 's/^/    /' "$scratch/$case.$where.log"
        fi
    done
}
begin tool-as-su "$policy"
run_logged "$scratch/$case.list.log" su "$out/$tool" list
[ "$status" = 0 ] || fail "$tool list ended with status $status"
expect_line "$scratch/$case.list.log" "zelksvc: [Zelksvc]"
run_logged "$scratch/$case.call.log" su "$out/$tool" call zelksvc 2
[ "$status" = 0 ] || fail "$tool call ended with status $status"
expect_line "$scratch/$case.call.log" "Result: Parcel("
no_denial "$tool"
begin checker-as-su "$policy"
run_logged "$scratch/$case.log" su "$out/zelksvc-conformance"
[ "$status" = 0 ] || fail "zelksvc-conformance ended with status $status"
expect_line "$scratch/$case.log" "PASS registered"
expect_line "$scratch/$case.log" "PASS robustness"
expect_line "$scratch/$case.log" "passed, 0 failed"
no_denial zelksvc-conformance
stop_service

# Ended by TERM in the middle of a case (a timeout), a run leaves the full policy loaded for the
# tests after it: a second run of this script, ended while its policy lacks find, then a hint,
# which needs find.
case=terminated
nested="$scratch/$case"
ZELK_SELINUX_RULES_PAUSE=no-find ZELK_BINDER_SCRATCH="$nested" \
    sh "$0" "$build" "$selinux_sh" > "$scratch/$case.log" 2>&1 &
nested_pid=$!
tries=0
until [ -e "$nested/selinux-rules/paused" ] || [ $tries -gt 1000 ]; do
    tries=$((tries + 1))
    sleep 0.01
done
kill -TERM "$nested_pid"
wait "$nested_pid" && status=0 || status=$?
[ "$status" = 143 ] || fail "the second run ended by TERM with status $status, not 143"
start_service zelksvc
hint
expect_line "$hint_log" "perf_hint_zelk(\"$info\") = -1"
stop_service

if [ $failures -gt 0 ]; then
    echo "binder.selinux ($shape shape): $failures failed"
    exit 1
fi
echo "binder.selinux ($shape shape): every missing rule, the intruder, the checker and a run" \
    "ended by TERM as expected"
