#!/usr/bin/env bash
# The real platform: Android 10's libbinder and servicemanagers built from source, and the
# cross-process suite and Android's own binder suites (platform/tests) run against them on the
# kernel's binder driver, in the VM: an x86-64 build in the x86-64 VM and a 32-bit Arm build (the
# device's architecture) in the Arm VM. Per architecture, one batch of boots for the VM runner's
# own checks and one boot for both suites.
#
# Then the x86-64 suite once more, with the library, Android 10's libbinder and servicemanager,
# the service and the test programs built with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang): a report ends its process, so the suite passes only with none.
#
# ZELK_BINDER_ARCHES: the architectures, in turn (default "x86_64 armhf").
# ZELK_BINDER_SANITIZE: 0 leaves the sanitized run out (default 1).
# ZELK_BINDER_GROWTH_HINTS: hints of the no-growth test (default 100,000 in the x86-64 run,
# 20,000 in the Arm run; the sanitized run leaves the test out).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"
cd "$ROOT"

for arch in ${ZELK_BINDER_ARCHES:-x86_64 armhf}; do
    case "$arch" in
        x86_64) build="$ROOT/build/driver" cross=() nm=nm ;;
        armhf)
            build="$ROOT/build/driver-armhf" nm=arm-linux-gnueabihf-nm
            cross=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-armhf.cmake") ;;
        *) echo "binder stage: unknown architecture '$arch'" >&2; exit 2 ;;
    esac

    echo "--- driver, $arch: $build"
    zelk_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_BINDER_TRANSPORT=driver \
        "${cross[@]}"
    cmake --build "$build" -j "$JOBS"
    # The libbinder the suite runs on is the platform's own, with its driver-facing
    # IPCThreadState.
    "$nm" -DC "$build/out/libbinder.so" | grep " T android::IPCThreadState::transact("

    echo "--- the VM runner, $arch"
    bash "$ROOT/tests/vm/vm_runner_test.sh" --arch "$arch"

    echo "--- the cross-process suite, in the $arch VM"
    if [ "$arch" = x86_64 ]; then
        # binder.cost, the exact costs under callgrind against bench/binder/cost-figures.tsv,
        # takes about 3 minutes of it.
        bash vm/run.sh --timeout 1200 --share "$build" -- sh tests/binder/run-in-vm.sh "$build"
        continue
    fi
    # What runs there is 32-bit Arm code throughout.
    for program in "$build"/out/*.so "$build"/out/*servicemanager "$build"/out/*_test \
                   "$build"/out/binder*Test "$build"/out/aosp_*; do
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
done

if [ "${ZELK_BINDER_SANITIZE:-1}" != 0 ]; then
    build="$ROOT/build/driver-asan-ubsan"
    echo "--- driver, x86_64, address,undefined: $build"
    zelk_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_BINDER_TRANSPORT=driver \
        -DCMAKE_CXX_COMPILER=clang++ -DZELK_SANITIZE=address,undefined
    cmake --build "$build" -j "$JOBS"
    echo "--- the cross-process suite, sanitized, in the x86_64 VM"
    # vm/run.sh passes only ZELK_* variables into the guest: the sanitizers' own go through env.
    # binder.growth is left out: ASan holds freed memory in its quarantine, so resident memory
    # grows by design; LeakSanitizer looks for leaks instead.
    bash vm/run.sh --timeout 1200 --share "$build" -- env \
        ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1 \
        UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        LSAN_OPTIONS="suppressions=$ROOT/platform/tests/lsan.supp" \
        sh tests/binder/run-in-vm.sh "$build" -E '^binder[.]growth$'
fi
