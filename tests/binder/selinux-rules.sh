#!/bin/sh
# binder.selinux: what the library does when a rule of the vendor policy (sepolicy/) is missing,
# and that no domain without the server attribute can pose as the service. In the binder VM,
# under tests/binder/run-in-vm.sh (policy enforced, vndservicemanager up), as the hint host's test
# domain: each case loads the policy less one rule in place of the full one (no new boot), starts
# zelksvc-service in its domain and a hint from zelk-hint, and checks the hint's result, the
# library's line and the denial. The full policy is loaded again at the end. Busybox applets
# only, for the 32-bit Arm guest.
#
#   selinux-rules.sh BUILD VM_SELINUX_SH
set -eu
build="${1:?usage: selinux-rules.sh BUILD VM_SELINUX_SH}"
selinux_sh="${2:?usage: selinux-rules.sh BUILD VM_SELINUX_SH}"
# Run as sh "$selinux_sh": the path stays one word, and $! of a run in the background is the
# program's pid (a shell function there would be a subshell of its own).
if [ "$(cat /sys/fs/selinux/enforce 2>/dev/null)" != 1 ]; then
    echo "SKIP: SELinux is not enforcing here (the test runs in the binder VM)"
    exit 0
fi
out="$build/out" policy="$build/selinux/sepolicy"
manager_log="$build/vndservicemanager.log"
scratch="${ZELK_BINDER_SCRATCH:-/tmp}/selinux-rules"
rm -rf "$scratch"
mkdir -p "$scratch"
info=com.example.app/com.example.app:ui/1.0/4242
failures=0 service=""
trap '[ -z "$service" ] || kill -9 "$service" 2>/dev/null; sh "$selinux_sh" load "$policy"' EXIT

fail() {
    echo "FAIL [$case]: $*"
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
# What the kernel and vndservicemanager logged since the case began.
since() { # FILE MARK -> lines after the first MARK
    tail -n +"$(($2 + 1))" "$1"
}

# start_service DOMAIN [ARG]...: zelksvc-service in DOMAIN; waits for it to register or to end.
# Sets $service (its pid, or empty once it ended) and $service_log.
start_service() {
    domain=$1
    shift
    service_log="$scratch/$case.$domain.service.log"
    sh "$selinux_sh" run "$domain" "$out/zelksvc-service" "$@" > "$service_log" 2>&1 &
    service=$!
    tries=0
    while ! grep -q registered "$service_log"; do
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
stop_service() {
    [ -n "$service" ] || return 0
    kill -9 "$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
    service=""
    # vndservicemanager drops the name once the driver reports the death.
    sleep 0.2
}
# hint: zelk-hint (this domain: the host attribute) sends one hint; its output in $hint_log.
hint() {
    hint_log="$scratch/$case.hint.log"
    hint_status=0
    "$out/zelk-hint" --no-service --enable "$info" > "$hint_log" 2>&1 || hint_status=$?
}
begin() { # CASE POLICY
    case=$1
    sh "$selinux_sh" load "$2"
    kernel_mark=$(dmesg | wc -l)
    manager_mark=$(wc -l < "$manager_log")
}
denied() { # where (kernel|manager) TEXT...: the denial was logged since the case began
    where=$1
    shift
    if [ "$where" = kernel ]; then dmesg > "$scratch/$case.all"; mark=$kernel_mark
    else cp "$manager_log" "$scratch/$case.all"; mark=$manager_mark; fi
    since "$scratch/$case.all" "$mark" > "$scratch/$case.$where.log"
    expect_line "$scratch/$case.$where.log" "avc:  denied" "$@" "permissive=0"
}

# Each missing rule: the hint's result is 0, the library says why, and the denial names the rule.
begin no-find "$policy.no-find"
start_service zelksvc
hint
expect_line "$hint_log" "perf_hint_zelk(\"$info\") = 0"
expect_line "$hint_log" "zelksvc not alive"
denied manager "{ find }" "service=zelksvc" "scontext=u:r:zelk_test_host:s0" \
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
denied manager "{ add }" "service=zelksvc" "scontext=u:r:zelksvc:s0" \
    "tcontext=u:object_r:zelksvc_service:s0" "tclass=service_manager"
expect_line "$scratch/$case.manager.log" "add_service('zelksvc'" "PERMISSION DENIED"
hint
expect_line "$hint_log" "perf_hint_zelk(\"$info\") = 0"
expect_line "$hint_log" "zelksvc not alive"
stop_service

# Without vndbinder_use the host may not open /dev/vndbinder, and libbinder ends the process
# (ProcessState cannot run without its driver) before the library can answer.
begin no-vndbinder "$policy.no-vndbinder"
start_service zelksvc
hint
[ "$hint_status" != 0 ] || fail "zelk-hint ended with status 0"
expect_line "$hint_log" "Binder driver could not be opened"
denied kernel "scontext=u:r:zelk_test_host:s0" "tcontext=u:object_r:vndbinder_device:s0" \
    "tclass=chr_file"
stop_service

# Under the full policy: a domain without the server attribute cannot register "zelksvc", nor
# take it over from the real service, whose hints keep arriving.
begin intruder "$policy"
start_service zelk_test_intruder
if [ -n "$service" ] || [ "${service_status:-0}" = 0 ]; then
    fail "the intruder registered \"zelksvc\""
fi
expect_line "$service_log" "cannot register \"zelksvc\""
denied manager "{ add }" "service=zelksvc" "scontext=u:r:zelk_test_intruder:s0" \
    "tcontext=u:object_r:zelksvc_service:s0"
expect_line "$scratch/$case.manager.log" "add_service('zelksvc'" "PERMISSION DENIED"
start_service zelksvc --record "$scratch/intruder.record"
real=$service real_log=$service_log
service=""
start_service zelk_test_intruder
[ -z "$service" ] || { fail "the intruder took \"zelksvc\" over"; stop_service; }
expect_line "$service_log" "cannot register \"zelksvc\""
service=$real service_log=$real_log
hint
expect_line "$hint_log" "perf_hint_zelk(\"$info\") = -1"
expect_line "$scratch/intruder.record" "pid=4242"
stop_service

if [ $failures -gt 0 ]; then
    echo "binder.selinux: $failures failed"
    exit 1
fi
echo "binder.selinux: every missing rule and the intruder as expected"
