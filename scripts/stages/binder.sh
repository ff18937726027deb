#!/usr/bin/env bash
# The real platform: Android 10's libbinder and servicemanagers built from source, and the
# cross-process suite and Android's own binder suites (platform/tests) run against them on the
# kernel's binder driver, in the VM. Five legs, each with its own build folder and VM:
#
#   x86_64         build/driver: the x86-64 build in the x86-64 VM
#   armhf          build/driver-armhf: the 32-bit Arm build (the device's architecture) in the
#                  Arm VM
#   x86_64-system  build/driver-system: the system shape (-DZELK_BINDER_SHAPE=system: the core
#                  libbinder on /dev/binder with servicemanager) in the x86-64 VM
#   armhf-system   build/driver-armhf-system: the same in the Arm VM
#   asan-ubsan     build/driver-asan-ubsan: the x86-64 suite once more, with the library, Android
#                  10's libbinder and servicemanager, the service and the test programs built
#                  with AddressSanitizer and UndefinedBehaviorSanitizer (clang): a report ends
#                  its process, so the suite passes only with none
#
# The two architectures' vendor legs run one batch of boots for the VM runner's own checks and
# one boot for both suites; the system legs one boot for the cross-process suite.
#
#   scripts/stages/binder.sh           every leg, side by side where the cores allow
#   scripts/stages/binder.sh LEG       one leg alone, its output as it comes
#   scripts/stages/binder.sh LEG LEG   the named legs, as for the whole stage
#
# With several legs, each writes build/test-logs/binder-LEG.log; one at a time, its log streams
# as it is written; side by side, each log is printed whole when its leg ends. The stage fails
# when a leg fails, and names it.
#
# ZELK_BINDER_ARCHES: the architectures' legs (default "x86_64 armhf").
# ZELK_BINDER_SHAPES: the shapes of the architectures' legs (default "vendor system").
# ZELK_BINDER_SANITIZE: 0 leaves the asan-ubsan leg out (default 1).
# ZELK_BINDER_GROWTH_HINTS: hints of the no-growth test (default 100,000 in the x86-64 run,
# 20,000 in the Arm run; the sanitized run leaves the test out).
# ZELK_JOBS: legs at once (default one per 3 of nproc's cores: a VM's 2 CPUs and its build's
# share; so one at a time on 2 cores; and no more than the available memory holds at 2 GiB a
# leg: its VM's 1 GiB and its build's share). JOBS (build jobs, default nproc) is shared among
# them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"
# shellcheck source=scripts/lib/memory.sh
source "$ROOT/scripts/lib/memory.sh"
cd "$ROOT"
ME=scripts/stages/binder.sh
ALL_LEGS=(x86_64 armhf x86_64-system armhf-system asan-ubsan)

# The leg of architecture $1 and shape $2: build, the VM runner's checks (vendor shape), the
# suites in the VM.
arch_leg() {
    local arch="$1" shape="$2" build cross=() nm=nm program header
    case "$arch" in
        x86_64) build="$ROOT/build/driver" ;;
        armhf)
            build="$ROOT/build/driver-armhf" nm=arm-linux-gnueabihf-nm
            cross=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake") ;;
    esac
    [ "$shape" = vendor ] || build="$build-$shape"

    echo "--- driver, $arch, the $shape shape: $build"
    zelk_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_BINDER_TRANSPORT=driver \
        -DZELK_BINDER_SHAPE="$shape" "${cross[@]}"
    zelk_build_quietly "$build"
    # The libbinder the suite runs on is the platform's own, with its driver-facing
    # IPCThreadState; the core variant has the framework's interfaces the vendor one leaves out,
    # the AIDL-generated IPackageManagerNative among them.
    "$nm" -DC "$build/out/libbinder.so" | grep " T android::IPCThreadState::transact("
    if [ "$shape" = system ]; then
        "$nm" -DC "$build/out/libbinder.so" | grep " T android::PermissionController::getService("
        "$nm" -DC "$build/out/libbinder.so" |
            grep " T android::content::pm::IPackageManagerNative::asInterface("
    fi

    if [ "$shape" = vendor ]; then
        echo "--- the VM runner, $arch"
        bash "$ROOT/tests/vm/vm_runner_test.sh" --arch "$arch"
    fi

    echo "--- the cross-process suite, the $shape shape, in the $arch VM"
    if [ "$arch" = x86_64 ]; then
        bash vm/run.sh --timeout 1200 --share "$build" -- sh tests/binder/run-in-vm.sh "$build"
        if [ "$shape" = vendor ]; then
            echo "--- binder.cost's guard, on doctored figures"
            bash bench/binder/cost-guard-test.sh "$build/bench/binder/cost"
        fi
        return
    fi
    # What runs there is 32-bit Arm code throughout.
    for program in "$build"/out/*.so "$build"/out/*servicemanager "$build"/out/*_test \
                   "$build"/out/binder*Test "$build"/out/aosp_*; do
        [ -e "$program" ] || continue  # the system shape has no AOSP suites
        header=$(readelf -h "$program")
        if ! grep -q 'Class: *ELF32' <<<"$header" || ! grep -q 'Machine: *ARM' <<<"$header"; then
            echo "not a 32-bit Arm file: $program" >&2
            exit 1
        fi
    done
    # The host's ctest cannot run in the Arm guest: the guest runs the listed programs itself.
    cmake -DBUILD="$build" -DOUT="$build/vm-tests.list" -P tests/binder/list-tests.cmake
    # The emulated Arm guest is about twice as slow: a shorter no-growth run there.
    ZELK_BINDER_GROWTH_HINTS="${ZELK_BINDER_GROWTH_HINTS:-20000}" \
        bash vm/run.sh --arch armhf --timeout 1500 --share "$build" -- \
            sh tests/binder/run-in-vm.sh --tests "$build/vm-tests.list" "$build"
}

asan_ubsan_leg() {
    local build="$ROOT/build/driver-asan-ubsan"
    echo "--- driver, x86_64, address,undefined: $build"
    zelk_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_BINDER_TRANSPORT=driver \
        -DCMAKE_CXX_COMPILER=clang++ -DZELK_SANITIZE=address,undefined
    zelk_build_quietly "$build"
    echo "--- the cross-process suite, sanitized, in the x86_64 VM"
    # vm/run.sh passes only ZELK_* variables into the guest: the sanitizers' own go through env.
    # The suppressions path is quoted for the sanitizers' option parser, which splits at blanks.
    # binder.growth is left out: ASan holds freed memory in its quarantine, so resident memory
    # grows by design; LeakSanitizer looks for leaks instead.
    bash vm/run.sh --timeout 1200 --share "$build" -- env \
        ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        LSAN_OPTIONS="suppressions='$ROOT/platform/tests/lsan.supp'" \
        sh tests/binder/run-in-vm.sh "$build" -E '^binder[.]growth$'
}

run_leg() {
    case "$1" in
        x86_64 | armhf) arch_leg "$1" vendor ;;
        *-system) arch_leg "${1%-system}" system ;;
        asan-ubsan) asan_ubsan_leg ;;
    esac
}

legs=("$@")
if [ ${#legs[@]} -eq 0 ]; then
    read -ra arches <<<"${ZELK_BINDER_ARCHES:-x86_64 armhf}"
    read -ra shapes <<<"${ZELK_BINDER_SHAPES:-vendor system}"
    for shape in "${shapes[@]}"; do
        for arch in "${arches[@]}"; do
            if [ "$shape" = vendor ]; then legs+=("$arch"); else legs+=("$arch-$shape"); fi
        done
    done
    if [ "${ZELK_BINDER_SANITIZE:-1}" != 0 ]; then legs+=(asan-ubsan); fi
fi
for leg in "${legs[@]}"; do
    [[ " ${ALL_LEGS[*]} " == *" $leg "* ]] ||
        { echo "$ME: unknown leg '$leg' (legs: ${ALL_LEGS[*]})" >&2; exit 2; }
done
case ${#legs[@]} in
    0) echo "$ME: no legs to run"; exit 0 ;;
    1) run_leg "${legs[0]}"; exit ;;
esac

if [ -n "${ZELK_JOBS:-}" ]; then
    [[ "$ZELK_JOBS" =~ ^[1-9][0-9]*$ ]] ||
        { echo "$ME: ZELK_JOBS must be a positive whole number: '$ZELK_JOBS'" >&2; exit 2; }
    at_once=$ZELK_JOBS
else
    at_once=$(($(nproc) / 3))
    fit=$(zelk_fit_in_memory 2048)
    at_once=$((fit < at_once ? fit : at_once))
fi
at_once=$((at_once < 1 ? 1 : at_once > ${#legs[@]} ? ${#legs[@]} : at_once))
leg_jobs=$(((JOBS + at_once - 1) / at_once))
LOGS="$ROOT/build/test-logs"
mkdir -p "$LOGS"
echo "--- binder legs: ${legs[*]}; $at_once at once, $leg_jobs build jobs each"

declare -A LEG_OF=() START=()
failed=() summary=()
# Each leg is a process group of its own, so that an interrupted stage can end all of it.
# (setsid -w: should setsid ever have to fork, it still waits for the leg and passes on its
# status, so a leg never ends early in the stage's eyes.)
stop_legs() {
    local pid
    for pid in "${!LEG_OF[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
}
trap stop_legs EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Records how leg $1, started at $2, ended with status $3.
finished() {
    local seconds=$(($(date +%s) - $2))
    if [ "$3" = 0 ]; then
        summary+=("$1 passed ($seconds s)")
    else
        summary+=("$1 FAILED ($seconds s, status $3)")
        failed+=("$1")
    fi
}

if [ "$at_once" = 1 ]; then
    for leg in "${legs[@]}"; do
        log="$LOGS/binder-$leg.log"
        echo "=== binder leg $leg (log: $log)"
        start=$(date +%s) status=0
        JOBS=$leg_jobs bash "$0" "$leg" 2>&1 | tee "$log" || status=$?
        finished "$leg" "$start" "$status"
        echo "=== binder leg ${summary[-1]}"
    done
else
    next=0
    while [ "$next" -lt ${#legs[@]} ] || [ ${#LEG_OF[@]} -gt 0 ]; do
        while [ "$next" -lt ${#legs[@]} ] && [ ${#LEG_OF[@]} -lt "$at_once" ]; do
            leg=${legs[next]}
            next=$((next + 1))
            echo "--- binder leg $leg started (log: $LOGS/binder-$leg.log)"
            JOBS=$leg_jobs setsid -w bash "$0" "$leg" > "$LOGS/binder-$leg.log" 2>&1 < /dev/null &
            LEG_OF[$!]=$leg START[$!]=$(date +%s)
        done
        status=0
        wait -n -p pid "${!LEG_OF[@]}" || status=$?
        leg=${LEG_OF[$pid]}
        unset "LEG_OF[$pid]"
        finished "$leg" "${START[$pid]}" "$status"
        echo "=== binder leg $leg, its log ($LOGS/binder-$leg.log)"
        cat "$LOGS/binder-$leg.log"
        echo "=== binder leg ${summary[-1]}"
    done
fi

printf -v line '%s, ' "${summary[@]}"
echo "binder stage: ${line%, }"
if [ ${#failed[@]} -ne 0 ]; then
    echo "binder stage: failed legs: ${failed[*]}" >&2
    exit 1
fi
