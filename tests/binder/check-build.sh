#!/usr/bin/env bash
# Checks, on the host, what a driver build holds before its suite goes into the VM: its libbinder
# is the platform's own, with the driver-facing IPCThreadState (and, on the system shape, the
# framework's interfaces the vendor variant leaves out), and for 32-bit Arm every program and
# library the guest runs is 32-bit Arm code.
#
#   tests/binder/check-build.sh BUILD ARCH SHAPE
set -euo pipefail
build="${1:?usage: check-build.sh BUILD ARCH SHAPE}" arch="${2:?}" shape="${3:?}"
nm=nm
[ "$arch" != armhf ] || nm=arm-linux-gnueabihf-nm

symbols=$("$nm" -DC "$build/out/libbinder.so")
wanted=("android::IPCThreadState::transact(")
# The core variant has the framework's interfaces, the AIDL-generated IPackageManagerNative among
# them.
[ "$shape" != system ] || wanted+=("android::PermissionController::getService("
                                   "android::content::pm::IPackageManagerNative::asInterface(")
for symbol in "${wanted[@]}"; do
    grep -F " T $symbol" <<<"$symbols" ||
        { echo "check-build.sh: libbinder.so defines no $symbol" >&2; exit 1; }
done

[ "$arch" = armhf ] || exit 0
for program in "$build"/out/*.so "$build"/out/*servicemanager "$build"/out/*_test \
               "$build"/out/binder*Test "$build"/out/aosp_*; do
    [ -e "$program" ] || continue  # the system shape has no AOSP suites
    header=$(readelf -h "$program")
    if ! grep -q 'Class: *ELF32' <<<"$header" || ! grep -q 'Machine: *ARM' <<<"$header"; then
        echo "check-build.sh: not a 32-bit Arm file: $program" >&2
        exit 1
    fi
done
echo "check-build.sh: every program and library is 32-bit Arm code"
