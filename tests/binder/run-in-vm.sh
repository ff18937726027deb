#!/bin/sh
# Guest side of the cross-process suite: loads the build's SELinux policy (BUILD/selinux, the
# vendor policy over the tests' base) and enforces it, starts vndservicemanager on /dev/vndbinder
# as the context manager in its domain, runs the driver build's tests one at a time against it,
# and ends it by its pid. The tests run in the hint host's test domain (zelk_test_host), Android's
# own suites (aosp.*) in theirs (aosp_binder_test). /dev/binder is left without a manager: the
# tests that need one there start their own (binder.faults, aosp.binderDriverInterfaceTest).
# Runs inside the binder VM, with BUILD shared writable:
#
#   vm/run.sh --share BUILD -- sh tests/binder/run-in-vm.sh BUILD [CTEST_ARG]...
#   vm/run.sh --arch armhf --share BUILD -- sh tests/binder/run-in-vm.sh --tests LIST BUILD
#
# The first runs the build's ctest entries under ctest. With --tests, the tests in LIST (written
# on the host by tests/binder/list-tests.cmake) run directly, for a guest where the host's ctest
# cannot run: each in its folder, under its time bound, its output shown when it fails. Only
# busybox applets are used then.
set -eu
list=""
if [ "${1:-}" = --tests ]; then
    list="${2:?usage: run-in-vm.sh --tests LIST BUILD}"
    shift 2
fi
build="${1:?usage: run-in-vm.sh BUILD [CTEST_ARG]... | run-in-vm.sh --tests LIST BUILD}"
shift
# Absolute: the tests run in folders of their own and find the scratch folder by this path.
build=$(cd "$build" && pwd -P)
device=/dev/vndbinder
[ -e "$device" ] || { echo "run-in-vm.sh: no $device here (run it in the binder VM)" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd -P)
selinux_sh="$here/../../vm/selinux.sh"
# Run as sh "$selinux_sh": the path stays one word, and $! of a run in the background is the
# program's pid (a shell function there would be a subshell of its own).
sh "$selinux_sh" enforce "$build/selinux"
sh "$selinux_sh" run vndservicemanager "$build/out/vndservicemanager" "$device" \
    > "$build/vndservicemanager.log" 2>&1 &
manager=$!
trap 'kill "$manager" 2>/dev/null || true' EXIT

export ZELK_BINDER_SCRATCH="$build/scratch"
rm -rf "$ZELK_BINDER_SCRATCH"
mkdir -p "$ZELK_BINDER_SCRATCH"
if [ -z "$list" ]; then
    # Serial: every test talks to the one servicemanager and the one "zelksvc" name.
    status=0
    sh "$selinux_sh" run zelk_test_host ctest --test-dir "$build" --output-on-failure \
        --timeout 300 -LE aosp "$@" || status=$?
    sh "$selinux_sh" run aosp_binder_test ctest --test-dir "$build" --output-on-failure \
        --timeout 300 -L aosp "$@" || status=$?
    exit $status
fi

# Serial too. Each line: NAME TIMEOUT FOLDER PROGRAM [ARG]..., shell-quoted.
[ -f "$list" ] || { echo "run-in-vm.sh: no test list $list" >&2; exit 2; }
total=$(grep -c . "$list" || true)
n=0 nfailed=0 failed=""
while IFS= read -r line; do
    [ -n "$line" ] || continue
    eval "set -- $line"
    name=$1 timeout=$2 folder=$3
    shift 3
    n=$((n + 1))
    log="$ZELK_BINDER_SCRATCH/test-$n.log"
    start=$(date +%s)
    status=0
    case "$name" in aosp.*) domain=aosp_binder_test ;; *) domain=zelk_test_host ;; esac
    (cd "$folder" && exec sh "$selinux_sh" run "$domain" timeout "$timeout" "$@") > "$log" 2>&1 \
        < /dev/null || status=$?
    seconds=$(($(date +%s) - start))
    if [ "$status" = 0 ]; then
        printf '%2d/%d Test: %-32s Passed  %4d s\n' "$n" "$total" "$name" "$seconds"
    else
        [ "$status" != 143 ] || status="143 (timed out after $timeout s)"
        printf '%2d/%d Test: %-32s FAILED  %4d s, status %s\n' "$n" "$total" "$name" "$seconds" \
            "$status"
        cat "$log"
        failed="$failed $name"
        nfailed=$((nfailed + 1))
    fi
done < "$list"
# ctest's own summary line, which scripts/test.sh counts.
percent=$(( (total - nfailed) * 100 / (total > 0 ? total : 1) ))
echo "$percent% tests passed, $nfailed tests failed out of $total"
if [ -n "$failed" ]; then
    echo "Failed:$failed"
    exit 1
fi
