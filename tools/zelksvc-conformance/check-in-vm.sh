#!/bin/sh
# Guest side of scripts/check-service.sh, in the binder VM: enforces the build's SELinux policy
# (OUT/../selinux), starts the shape's manager (OUT/../CMakeCache.txt), runs SERVICE in the
# domain zelksvc, waits until the manager knows "zelksvc" (or says at once that the service
# died), then runs zelksvc-conformance against it and exits with its status.
#
#   vm/run.sh [--arch armhf] -- sh tools/zelksvc-conformance/check-in-vm.sh OUT SERVICE [ARG]...
#
# The arguments after SERVICE are the checker's. busybox applets alone: it runs in the Arm guest.
set -eu
out="${1:?usage: check-in-vm.sh OUT SERVICE [ZELKSVC_CONFORMANCE_ARG]...}"
service="${2:?usage: check-in-vm.sh OUT SERVICE [ZELKSVC_CONFORMANCE_ARG]...}"
shift 2
shape=$(sed -n 's/^ZELK_BINDER_SHAPE:[A-Z]*=//p' "$out/../CMakeCache.txt" 2>/dev/null || true)
case "$shape" in
    vendor) device=/dev/vndbinder manager=vndservicemanager ;;
    system) device=/dev/binder manager=servicemanager ;;
    *) echo "check-in-vm.sh: $out/../CMakeCache.txt names no shape" >&2; exit 2 ;;
esac
[ -e "$device" ] ||
    { echo "check-in-vm.sh: no $device here (run it in the binder VM)" >&2; exit 2; }

pids=
# shellcheck disable=SC2317 # run by the trap
stop_all() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
selinux_sh="$(cd "$(dirname "$0")" && pwd -P)/../../vm/selinux.sh"
policy="$(dirname "$out")/selinux"

sh "$selinux_sh" enforce "$policy"
echo "[check] SELinux enforcing, policy $policy/sepolicy"
# The manager's lines are shown when the service does not register.
manager_log=/tmp/check-service.manager.log
sh "$selinux_sh" run "$manager" "$out/$manager" "$device" > "$manager_log" 2>&1 &
pids="$!"
echo "[check] $manager serves $device (pid $!)"

# The service's output is kept apart and shown after the report.
log=/tmp/check-service.log
sh "$selinux_sh" run zelksvc "$service" > "$log" 2>&1 &
service_pid=$!
pids="$service_pid $pids"
echo "[check] $service runs in the domain zelksvc (pid $service_pid)"

# A process that ended is a zombie until waited for, or gone.
ended() {
    state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "/proc/$1/status" 2>/dev/null || true)
    [ -z "$state" ] || [ "$state" = Z ]
}
# The service's output: its first 20 lines, each cut at 160 characters.
show_log() {
    lines=$(wc -l < "$log")
    first=""
    [ "$lines" -le 20 ] || first=", the first 20"
    echo "[check] the service's output ($lines lines$first):"
    head -n 20 "$log" | cut -c 1-160
}
show_manager_log() {
    echo "[check] $manager's output:"
    cut -c 1-160 "$manager_log"
}

# Seconds since the service started, to a hundredth (the guest's uptime).
since_start() {
    awk -v start="$start" '{ printf "%.2f", $1 - start }' /proc/uptime
}

# Until the manager finds "zelksvc" (the checker's registered check alone): 60 s at most. The
# service's pid is looked at before each lookup, each well within a second.
start=$(cut -d' ' -f1 /proc/uptime)
while :; do
    if ended "$service_pid"; then
        status=0
        wait "$service_pid" || status=$?
        echo "[check] the service died before it registered (exit status $status," \
             "seen $(since_start) s after its start)" >&2
        show_log
        show_manager_log
        exit 1
    fi
    sh "$selinux_sh" run zelk_test_host "$out/zelksvc-conformance" --check registered \
        > /dev/null 2>&1 && break
    if [ "$(since_start | cut -d. -f1)" -ge 60 ]; then
        echo "[check] the service did not register \"zelksvc\" within 60 s" >&2
        show_log
        show_manager_log
        exit 1
    fi
    sleep 0.1
done
echo "[check] the service registered \"zelksvc\" (found $(since_start) s after its start)"

echo "[check] zelksvc-conformance checks the service against the wire contract"
# Android 14's libbinder warns of every transaction above 300 KB, which the robustness check
# sends by the dozen: those lines are counted, not shown.
checker_log=/tmp/check-service.checker.log
status=0
sh "$selinux_sh" run zelk_test_host "$out/zelksvc-conformance" "$@" > "$checker_log" 2>&1 ||
    status=$?
grep -v "Large outgoing transaction" "$checker_log" || true
large=$(grep -c "Large outgoing transaction" "$checker_log" || true)
[ "$large" = 0 ] ||
    echo "[check] (libbinder warned of $large large transactions: the robustness check's)"
if ended "$service_pid"; then
    echo "[check] the service died during the check" >&2
fi
show_log
exit "$status"
