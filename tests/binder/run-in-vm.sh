#!/bin/sh
# Guest side of the cross-process suite, for the shape the build holds (ZELK_BINDER_SHAPE in
# BUILD/CMakeCache.txt):
#
#   shape    node            manager (its domain)   contexts it reads
#   vendor   /dev/vndbinder  vndservicemanager      /vendor/etc/selinux/vndservice_contexts
#   system   /dev/binder     servicemanager         /system/etc/selinux/plat_service_contexts
#
# Loads the build's SELinux policy (BUILD/selinux, the shape's policy over the tests' base) and
# enforces it, starts the shape's manager on its node as the context manager in its domain, runs
# the build's tests one at a time against it, and ends it by its pid. The tests run in the hint
# host's test domain (zelk_test_host), Android's own suites (label aosp) in theirs
# (aosp_binder_test). On the vendor shape /dev/binder is left without a manager: the tests that
# need one there start their own (binder.faults, aosp.binderDriverInterfaceTest).
# Where the build has Android's logd (BUILD/out/logd, platform/logd), vm/logd.sh starts it first,
# as init does, and ends it with the manager.
# ZELK_BINDER_IN_VM=1 tells the tests that they are in the VM, where a node they cannot use is a
# failure, not a skip.
# Runs inside the binder VM, with BUILD shared writable:
#
#   vm/run.sh --share BUILD -- sh tests/binder/run-in-vm.sh BUILD [CTEST_ARG]...
#   vm/run.sh --arch armhf --share BUILD -- sh tests/binder/run-in-vm.sh --tests LIST BUILD
#
# The first runs the build's ctest entries under ctest, but for the host's own (label on-host: those
# boot this VM). With --tests, the tests in LIST (written on the host by
# tests/binder/list-tests.cmake) run directly, for a guest where the host's ctest cannot run: each
# in its folder, under its time bound, its output shown when it fails, a skip told by its skip
# code, as ctest tells it. Only busybox applets are used then.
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
shape=$(sed -n 's/^ZELK_BINDER_SHAPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
case "$shape" in
    vendor) device=/dev/vndbinder manager=vndservicemanager ;;
    system) device=/dev/binder manager=servicemanager ;;
    *) echo "run-in-vm.sh: $build/CMakeCache.txt names no shape (not a driver build)" >&2
       exit 2 ;;
esac
[ -e "$device" ] || { echo "run-in-vm.sh: no $device here (run it in the binder VM)" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd -P)
selinux_sh="$here/../../vm/selinux.sh"
# Run as sh "$selinux_sh": the path stays one word, and $! of a run in the background is the
# program's pid (a shell function there would be a subshell of its own).
echo "run-in-vm.sh: the $shape shape: $manager on $device, the policy $build/selinux"
sh "$selinux_sh" enforce "$build/selinux"
# The kernel prints audit lines (the denials the tests read) under printk's rate limit, 10 in 5 s:
# off, so that no denial goes missing after a burst of others.
echo 0 > /proc/sys/kernel/printk_ratelimit
sh "$selinux_sh" run "$manager" "$build/out/$manager" "$device" > "$build/$manager.log" 2>&1 &
manager_pid=$!
logd_pid=
trap 'kill "$manager_pid" $logd_pid 2>/dev/null || true' EXIT
# Android's own log, where the build has it (platform/logd): logd started as init starts it,
# ready once logcat gets an answer from it (5 s at most).
if [ -x "$build/out/logd" ]; then
    sh "$here/../../vm/logd.sh" "$build/out" > "$build/logd.log" 2>&1 &
    logd_pid=$!
    tries=0
    until "$build/out/logcat" -g > /dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -le 500 ] || {
            echo "run-in-vm.sh: logd did not answer; its output:" >&2
            cat "$build/logd.log" >&2
            exit 1
        }
        sleep 0.01
    done
    echo "run-in-vm.sh: logd (pid $logd_pid) serves /dev/socket/logd, logdr and logdw"
fi
export ZELK_BINDER_IN_VM=1

export ZELK_BINDER_SCRATCH="$build/scratch"
rm -rf "$ZELK_BINDER_SCRATCH"
mkdir -p "$ZELK_BINDER_SCRATCH"
if [ -z "$list" ]; then
    # Serial: every test talks to the one servicemanager and the one "zelksvc" name.
    status=0
    sh "$selinux_sh" run zelk_test_host ctest --test-dir "$build" --output-on-failure \
        --timeout 300 -LE '^(aosp|on-host)$' "$@" || status=$?
    if [ "$shape" = vendor ]; then  # Android's own suites are the vendor shape's build's
        sh "$selinux_sh" run aosp_binder_test ctest --test-dir "$build" --output-on-failure \
            --timeout 300 -L aosp "$@" || status=$?
    fi
    exit $status
fi

# Serial too. Each line, shell-quoted words:
#   NAME TIMEOUT FOLDER LABELS SKIP_CODE COMMAND...
# LABELS comma-separated; SKIP_CODE may be empty.
[ -f "$list" ] || { echo "run-in-vm.sh: no test list $list" >&2; exit 2; }
total=$(grep -c . "$list" || true)
n=0 nfailed=0 failed="" skipped=""
while IFS= read -r line; do
    [ -n "$line" ] || continue
    eval "set -- $line"
    name=$1 timeout=$2 folder=$3 labels=$4 skip_code=$5
    shift 5
    n=$((n + 1))
    log="$ZELK_BINDER_SCRATCH/test-$n.log"
    start=$(date +%s)
    status=0
    # The domain by label, as the ctest run above picks it.
    case ",$labels," in *,aosp,*) domain=aosp_binder_test ;; *) domain=zelk_test_host ;; esac
    (cd "$folder" && exec sh "$selinux_sh" run "$domain" timeout "$timeout" "$@") > "$log" 2>&1 \
        < /dev/null || status=$?
    seconds=$(($(date +%s) - start))
    if [ -n "$skip_code" ] && [ "$status" = "$skip_code" ]; then
        printf '%2d/%d Test: %-32s Skipped %4d s\n' "$n" "$total" "$name" "$seconds"
        cat "$log"
        skipped="$skipped
$(printf '\t%3d - %s (Skipped)' "$n" "$name")"
    elif [ "$status" = 0 ]; then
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
# And its list of skipped tests, which scripts/test.sh counts apart from the passed ones.
[ -z "$skipped" ] || printf 'The following tests did not run:%s\n' "$skipped"
if [ -n "$failed" ]; then
    echo "Failed:$failed"
    exit 1
fi
