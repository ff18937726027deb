#!/usr/bin/env bash
# Android 14's platform (ZELK_ANDROID_VERSION=14: platform/android14, built from Debian 13's
# source with clang and libc++, the vendor shape only), and the same library and suites on it.
# One build folder per leg:
#
#   x86_64         build/a14: in process; the whole suite under ctest
#   x86_64-driver  build/a14-driver: on the driver; the cross-process suite and Android 14's own
#                  binder suites in the x86-64 VM, enforcing SELinux
#   armhf          build/a14-armhf: in process, 32-bit Arm under qemu-arm
#   armhf-driver   build/a14-armhf-driver: on the driver, in the Arm VM
#
#   scripts/stages/android14.sh          the default legs (ZELK_ANDROID14_LEGS, default
#                                        "x86_64 x86_64-driver"), one after the other
#   scripts/stages/android14.sh LEG...   the named legs
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"
cd "$ROOT"
ME=scripts/stages/android14.sh

# Each leg's configuration, as cmake -D flags: the one place they are declared. (A toolchain
# file's relative path is the source tree's.)
declare -A FLAGS=(
    [x86_64]="-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-libcxx.cmake"
    [x86_64-driver]="-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-libcxx.cmake
                     -DZELK_BINDER_TRANSPORT=driver"
    [armhf]="-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake"
    [armhf-driver]="-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
                    -DZELK_BINDER_TRANSPORT=driver"
)
declare -A FOLDER=([x86_64]=a14 [x86_64-driver]=a14-driver [armhf]=a14-armhf
                   [armhf-driver]=a14-armhf-driver)
COMMON_FLAGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_ANDROID_VERSION=14)

run_leg() {
    local leg="$1" build="$ROOT/build/${FOLDER[$1]}" flags start=$SECONDS
    read -r -d '' -a flags <<< "${FLAGS[$leg]}" || true
    echo "--- android14 $leg: $build"
    case "$leg" in
        x86_64 | armhf)
            # Emulated programs run several times slower than native ones.
            ZELK_CTEST_TIMEOUT=600 zelk_build_and_test "$build" "${COMMON_FLAGS[@]}" "${flags[@]}"
            ;;
        x86_64-driver)
            zelk_configure "$build" "${COMMON_FLAGS[@]}" "${flags[@]}"
            zelk_build_quietly "$build"
            echo "--- the cross-process suite and Android 14's binder suites, in the x86_64 VM"
            bash vm/run.sh --timeout 1200 --share "$build" -- sh tests/binder/run-in-vm.sh "$build"
            ;;
        armhf-driver)
            zelk_configure "$build" "${COMMON_FLAGS[@]}" "${flags[@]}"
            zelk_build_quietly "$build"
            echo "--- the cross-process suite and Android 14's binder suites, in the armhf VM"
            # The host's ctest cannot run in the Arm guest: the guest runs the listed programs.
            cmake -DBUILD="$build" -DOUT="$build/vm-tests.list" -P tests/binder/list-tests.cmake
            ZELK_BINDER_GROWTH_HINTS="${ZELK_BINDER_GROWTH_HINTS:-20000}" \
                bash vm/run.sh --arch armhf --timeout 1500 --share "$build" -- \
                    sh tests/binder/run-in-vm.sh --tests "$build/vm-tests.list" "$build"
            ;;
    esac
    echo "--- android14 $leg passed ($((SECONDS - start)) s)"
}

legs=("$@")
if [ ${#legs[@]} -eq 0 ]; then read -ra legs <<< "${ZELK_ANDROID14_LEGS:-x86_64 x86_64-driver}"; fi
for leg in "${legs[@]}"; do
    [ -n "${FLAGS[$leg]:-}" ] ||
        { echo "$ME: unknown leg '$leg' (legs: ${!FLAGS[*]})" >&2; exit 2; }
done
for leg in "${legs[@]}"; do run_leg "$leg"; done
