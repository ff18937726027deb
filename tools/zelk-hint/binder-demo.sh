#!/bin/sh
# Guest side of the demo in the binder VM: three processes on the kernel's binder driver, in the
# build's shape (its cache, OUT/../CMakeCache.txt). The shape's manager serves its node (vendor:
# vndservicemanager on /dev/vndbinder; system: servicemanager on /dev/binder), zelksvc-service
# registers "zelksvc" with it, and zelk-hint (the hint host) loads libzelksvc.so and sends the
# hints, under SELinux enforcing the build's policy (OUT/../selinux: the shape's policy from
# sepolicy/ over the tests' base), each in its domain. Runs inside the binder VM, OUT given by a
# path the guest sees (scripts/demo.sh shares the build folder by its physical path):
#
#   vm/run.sh [--arch armhf] -- sh tools/zelk-hint/binder-demo.sh OUT [ZELK_HINT_ARG]...
#
# It uses busybox applets alone, so that it runs in the 32-bit Arm guest too.
#
# The arguments are zelk-hint's. --no-service leaves the service out; --temperatures LIST (or
# --temperatures=LIST) is served by the service as well. With none, the one sample hint zelk-hint
# sends by default. With the service, zelksvc-conformance checks it last (its per-transaction
# lines hidden then), and on the system shape Android's `service` tool lists the manager's names
# and calls it.
set -eu
out="${1:?usage: binder-demo.sh OUT [ZELK_HINT_ARG]...}"
shift
shape=$(sed -n 's/^ZELK_BINDER_SHAPE:[A-Z]*=//p' "$out/../CMakeCache.txt" 2>/dev/null || true)
case "$shape" in
    vendor) device=/dev/vndbinder manager=vndservicemanager policy_source=sepolicy/vendor/ ;;
    system) device=/dev/binder manager=servicemanager policy_source=sepolicy/platform/ ;;
    *) echo "binder-demo.sh: $out/../CMakeCache.txt names no shape" >&2; exit 2 ;;
esac
[ -e "$device" ] || { echo "binder-demo.sh: no $device here (run it in the binder VM)" >&2; exit 2; }
[ -d "$out" ] || { echo "binder-demo.sh: no folder $out here" >&2; exit 2; }
[ $# -gt 0 ] || set -- --enable com.example.app/com.example.app:ui/1.0/1234

start_service=yes
temperatures=
previous=
# Both of getopt's forms, as zelk-hint takes them: --temperatures LIST and --temperatures=LIST.
for arg in "$@"; do
    case "$previous,$arg" in
        *,--no-service) start_service=no ;;
        --temperatures,*) temperatures=$arg ;;
        *,--temperatures=*) temperatures=${arg#--temperatures=} ;;
    esac
    previous=$arg
done

pids='' manager_pid=''
# The manager first, and once it has ended the rest: a manager that outlived the service would
# log its death ("service 'zelksvc' died").
# shellcheck disable=SC2317 # run by the trap
end_all() {
    if [ -n "$manager_pid" ]; then
        kill "$manager_pid" 2>/dev/null || true
        wait "$manager_pid" 2>/dev/null || true
    fi
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
}
trap end_all EXIT

# Hundredths of a second since boot: wall time, which a loop of sleeps under TCG is not.
now() { read -r up _ < /proc/uptime; echo $((${up%.*} * 100 + 1${up#*.} - 100)); }

selinux_sh="$(cd "$(dirname "$0")" && pwd -P)/../../vm/selinux.sh"
# Run as sh "$selinux_sh": the path stays one word, and $! of a run in the background is the
# program's pid (a shell function there would be a subshell of its own).
# ZELK_DEMO_MANAGER=running: the caller already enforces the policy and its manager serves the
# device (the binder suite's, which checks the demo's output).
if [ "${ZELK_DEMO_MANAGER:-}" != running ]; then
    policy="$(dirname "$out")/selinux"
    sh "$selinux_sh" enforce "$policy"
    echo "[demo] the $shape shape: SELinux enforcing, policy $policy/sepolicy (the $shape" \
         "policy $policy_source and vendor-switch/ over tests/binder/sepolicy/)"
    # Its lines pass through a FIFO that drops the blank ones: a log message of its own ending
    # in a newline gets another from the logger.
    manager_fifo=/tmp/$manager.fifo
    rm -f "$manager_fifo"
    mkfifo "$manager_fifo"
    while IFS= read -r line; do
        [ -z "$line" ] || printf '%s\n' "$line"
    done < "$manager_fifo" &
    pids="$!"
    sh "$selinux_sh" run "$manager" "$out/$manager" "$device" > "$manager_fifo" 2>&1 &
    manager_pid=$!
    # The service starts once the manager serves the device, as on a device: before that, its
    # libbinder would wait a second at a time, and Android 14's says so.
    sh "$selinux_sh" run zelk_test_host "$out/zelk-wait-for-manager" "$device" 10 || {
        echo "[demo] $manager does not serve $device" >&2
        exit 1
    }
    echo "[demo] $manager serves $device (pid $manager_pid)"
fi

if [ "$start_service" = yes ]; then
    # The service's lines pass through a FIFO to the console as it writes them; a flag file
    # marks its registration. (busybox's tail -f polls only once a second.)
    fifo=/tmp/zelksvc-service.fifo registered=/tmp/zelksvc-service.registered
    hidden=/tmp/zelksvc-service.hidden
    # An earlier demo in the same guest leaves them behind.
    rm -f "$fifo" "$registered" "$hidden"
    mkfifo "$fifo"
    while IFS= read -r line; do
        [ -e "$hidden" ] || printf '%s\n' "$line"
        case "$line" in *registered*) : > "$registered" ;; esac
    done < "$fifo" &
    reader_pid=$!
    pids="$reader_pid $pids"
    if [ -n "$temperatures" ]; then
        sh "$selinux_sh" run zelksvc "$out/zelksvc-service" --temperatures "$temperatures" \
            > "$fifo" 2>&1 &
    else
        sh "$selinux_sh" run zelksvc "$out/zelksvc-service" > "$fifo" 2>&1 &
    fi
    service_pid=$!
    pids="$service_pid $pids"
    # Until the service reports its registration, 5 s of wall time at most; a service that ends
    # first (a zombie, until waited for) is told at once, with its status: 2 for a usage error,
    # 1 for anything else.
    deadline=$(($(now) + 500))
    until [ -e "$registered" ]; do
        state=$(sed 's/.*) \(.\).*/\1/' "/proc/$service_pid/stat" 2>/dev/null || echo gone)
        if [ "$state" = Z ] || [ "$state" = gone ]; then
            service_status=0
            wait "$service_pid" || service_status=$?
            wait "$reader_pid" 2>/dev/null || true  # its last lines
            echo "[demo] zelksvc-service ended (status $service_status) before it registered" >&2
            [ "$service_status" = 2 ] || exit 1
            exit 2
        fi
        [ "$(now)" -lt "$deadline" ] ||
            { echo "[demo] zelksvc-service did not register within 5 s" >&2; exit 1; }
        sleep 0.05
    done
fi

# zelk-hint publishes no in-process service here: the real one is another process.
status=0
sh "$selinux_sh" run zelk_test_host "$out/zelk-hint" --no-service "$@" || status=$?
sleep 0.1  # lets the service's last lines reach the console
if [ "$start_service" = yes ]; then
    : > "$hidden"
    echo "[demo] zelksvc-conformance checks the service against the wire contract"
    # Android 14's libbinder warns of every transaction above 300 KB, which the robustness check
    # sends by the dozen: those lines are counted, not shown.
    checker_log=/tmp/zelksvc-conformance.log
    sh "$selinux_sh" run zelk_test_host "$out/zelksvc-conformance" > "$checker_log" 2>&1 ||
        status=$?
    grep -v "Large outgoing transaction" "$checker_log" || true
    large=$(grep -c "Large outgoing transaction" "$checker_log" || true)
    [ "$large" = 0 ] ||
        echo "[demo] (libbinder warned of $large large transactions: the robustness check's)"
    if [ "$shape" = system ]; then
        echo "[demo] Android's service tool, as a userdebug build's su: the names, and code 2"
        sh "$selinux_sh" run su "$out/service" list || status=$?
        sh "$selinux_sh" run su "$out/service" call zelksvc 2 || status=$?
    fi
fi
exit "$status"
