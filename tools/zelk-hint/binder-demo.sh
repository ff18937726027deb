#!/bin/sh
# Guest side of the demo over the real platform: three processes on the kernel's binder driver.
# vndservicemanager serves /dev/vndbinder, zelksvc-service registers "zelksvc" with it, and
# zelk-hint (the hint host) loads libzelksvc.so and sends the hints. Runs inside the binder VM:
#
#   vm/run.sh -- sh tools/zelk-hint/binder-demo.sh OUT [ZELK_HINT_ARG]...
#
# The arguments are zelk-hint's. --no-service leaves the service out; --temperatures LIST is
# served by the service as well. With none, the one sample hint zelk-hint sends by default.
set -eu
out="${1:?usage: binder-demo.sh OUT [ZELK_HINT_ARG]...}"
shift
device=/dev/vndbinder
[ -e "$device" ] || { echo "binder-demo.sh: no $device here (run it in the binder VM)" >&2; exit 2; }
[ $# -gt 0 ] || set -- --enable com.example.app/com.example.app:ui/1.0/1234

start_service=yes
temperatures=
previous=
for arg in "$@"; do
    [ "$arg" = --no-service ] && start_service=no
    [ "$previous" = --temperatures ] && temperatures=$arg
    previous=$arg
done

pids=
trap 'for pid in $pids; do kill "$pid" 2>/dev/null || true; done' EXIT

"$out/vndservicemanager" "$device" &
pids="$!"
echo "[demo] vndservicemanager serves $device (pid $!)"

if [ "$start_service" = yes ]; then
    log=/tmp/zelksvc-service.out
    if [ -n "$temperatures" ]; then
        "$out/zelksvc-service" --temperatures "$temperatures" > "$log" 2>&1 &
    else
        "$out/zelksvc-service" > "$log" 2>&1 &
    fi
    pids="$! $pids"
    tail -f "$log" &
    pids="$! $pids"
    # Until the service reports its registration (5 s at most).
    tries=0
    until grep -q registered "$log"; do
        tries=$((tries + 1))
        [ $tries -le 500 ] || { echo "[demo] zelksvc-service did not register" >&2; exit 1; }
        sleep 0.01
    done
fi

# zelk-hint publishes no in-process service here: the real one is another process.
status=0
"$out/zelk-hint" --no-service "$@" || status=$?
sleep 0.1  # lets the service's last lines reach the console
exit "$status"
