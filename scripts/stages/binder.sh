#!/usr/bin/env bash
# The real platform: Android 10's libbinder and servicemanagers built from source, and the
# cross-process suite run against them on the kernel's binder driver, in the VM. One boot for the
# VM runner's own checks, one for the suite.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"
build="$ROOT/build/android10"

echo "--- android10: $build"
zelk_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_PLATFORM=android10
cmake --build "$build" -j "$JOBS"
# The libbinder the suite runs on is the platform's own, with its driver-facing IPCThreadState.
nm -DC "$build/out/libbinder.so" | grep " T android::IPCThreadState::transact("

echo "--- the VM runner"
bash "$ROOT/tests/vm/vm_runner_test.sh"

echo "--- the cross-process suite, in the VM"
cd "$ROOT"
bash vm/run.sh --timeout 900 --share "$build" -- sh tests/binder/run-in-vm.sh "$build"
