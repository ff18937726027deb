#!/bin/sh
# The demo on the driver takes zelk-hint's options in both of getopt's forms: with
# --temperatures LIST and with --temperatures=LIST, the service serves the list and the host gets
# it back. A service that refuses its arguments ends the demo at once, with the service's usage
# status (2), not when the wait for its registration runs out. Runs in the binder VM beside the
# suite's manager (busybox applets only):
#
#   demo-options.sh BINDER_DEMO_SH OUT
set -eu
demo="${1:?usage: demo-options.sh BINDER_DEMO_SH OUT}"
out="${2:?usage: demo-options.sh BINDER_DEMO_SH OUT}"
# The suite's manager already serves the device.
export ZELK_DEMO_MANAGER=running
log="${ZELK_BINDER_SCRATCH:-/tmp}/demo-options.log"
expected='[host] getTemperatureValues() = [36.5, 41.25]'
failed=0
for form in "--temperatures 36.5,41.25" "--temperatures=36.5,41.25"; do
    status=0
    # shellcheck disable=SC2086 # the form is one option or two words
    sh "$demo" "$out" --enable $form com.example.app/app:ui/1.0/77 > "$log" 2>&1 || status=$?
    if [ "$status" = 0 ] && grep -qF -- "$expected" "$log"; then
        echo "ok   $form"
    else
        echo "FAIL $form: status $status, no line: $expected"
        cat "$log"
        failed=1
    fi
done

# The service refuses a list that is not one (zelk-hint, which would too, never starts).
status=0
sh "$demo" "$out" --temperatures 1,abc a/b/1/2 > "$log" 2>&1 || status=$?
if [ "$status" = 2 ] &&
   grep -qF "zelksvc-service: '--temperatures' wants numbers separated by commas" "$log" &&
   grep -qF "[demo] zelksvc-service ended (status 2) before it registered" "$log" &&
   ! grep -qF "[host]" "$log"; then
    echo "ok   a service that refuses its arguments: told at once, status 2"
else
    echo "FAIL a service that refuses its arguments: status $status (expected 2)"
    cat "$log"
    failed=1
fi
exit $failed
