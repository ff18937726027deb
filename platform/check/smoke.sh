#!/bin/sh
# Starts vndservicemanager on /dev/vndbinder and runs binder_smoke against it, where the binder
# driver is (the VM):
#
#   vm/run.sh -- platform/check/smoke.sh build/android10/out
#
# Exit status: binder_smoke's.
set -eu
out="${1:?usage: smoke.sh OUT_DIR (the build's out/ folder)}"
device=/dev/vndbinder
[ -e "$device" ] || { echo "smoke.sh: no $device here (run it in the VM)" >&2; exit 2; }

"$out/vndservicemanager" "$device" &
manager=$!
trap 'kill "$manager" 2>/dev/null || true' EXIT
status=0
"$out/binder_smoke" "$device" || status=$?
exit "$status"
