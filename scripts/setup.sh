#!/usr/bin/env bash
# Installs everything the host build, the tests and the tools need on Debian 12.
# Idempotent: packages already present are skipped.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/lib/progress.sh
source "$ROOT/scripts/lib/progress.sh"
# shellcheck source=scripts/lib/packages.sh
source "$ROOT/scripts/lib/packages.sh"
# shellcheck source=scripts/lib/apt-lock.sh
source "$ROOT/scripts/lib/apt-lock.sh"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

NATIVE_PACKAGES=(
    android-libutils-dev
    android-liblog-dev
    android-libcutils-dev
    android-libbase-dev
    cmake
    make
    g++
    clang
    lld  # ld.lld, for clang's -fuse-ld=lld (cmake/toolchain-armhf.cmake)
    libclang-rt-14-dev
    llvm  # llvm-symbolizer: sanitizer reports name functions, as their suppressions do
    clang-tidy jq  # scripts/tidy.sh, in the host stage
    libgtest-dev
    googletest  # its source, which a libc++ build compiles (cmake/LibcxxPackages.cmake)
    libgmock-dev
    libbenchmark-dev
    libbenchmark-tools python3-scipy  # compare.py and its U test, for bench.sh --binder
    valgrind
    binutils
    abigail-tools
    libtinyxml2-dev  # zelksvc-conformance's JUnit report
    ccache  # the stages' builds share their compiled units (scripts/test.sh)
    # Android 14's platform (platform/android14): libc++ for x86-64
    # (cmake/toolchain-x86_64-libcxx.cmake), and Debian's aidl for libbinder_aidl
    libc++-14-dev libc++abi-14-dev aidl
)

# The real platform in a throwaway VM: Android 10's libbinder and servicemanager built from
# source, run on the binder driver of Debian's kernel under qemu, with a busybox initramfs.
VM_PACKAGES=(
    qemu-system-x86
    qemu-system-arm
    busybox-static
    cpio
    gzip
    xz-utils
    dpkg-dev
    # Android 10's libselinux, built from source for the servicemanagers, links these.
    libpcre2-dev
    libssl-dev
    aidl  # Android 10's aidl-cpp, for the core libbinder's IPackageManagerNative.aidl
    # Android 10's logd (libcap) and logcat (pcrecpp), built from source for the VM's log.
    libcap-dev
    libpcre3-dev
    # The VM's SELinux policy: m4 and checkpolicy build it, setools' sesearch checks it.
    m4
    checkpolicy
    setools
    # Android 10's property_info_checker, which checks property_contexts against that policy.
    libsepol-dev
)

# The 32-bit Arm cross build, run under qemu-user, and the Android.bp tools.
ARMHF_PACKAGES=(
    g++-arm-linux-gnueabihf
    qemu-user
    libc6:armhf  # the Arm loader and glibc that plain qemu-arm runs programs on
    libgtest-dev:armhf
    libgmock-dev:armhf
    libtinyxml2-dev:armhf
    libpcre2-dev:armhf
    libssl-dev:armhf
    libcap-dev:armhf  # Android 10's logd and logcat for the Arm VM
    libpcre3-dev:armhf
    blueprint-tools
    mini-soong
)

# A fetch that finds its files in place downloads nothing. One that downloads does it from apt's
# lists as they are; should that fail (lists older than the archive), once more on fresh ones.
fetch() { # SCRIPT [ARG]...
    bash "$@" && return 0
    [ "$ZELK_APT_LISTS_UPDATED" = 0 ] || return 1
    zelk_progress "set-up: ${1#"$ROOT"/} failed on apt's lists as they were: again on fresh ones"
    update_apt_lists
    bash "$@"
}

zelk_progress "set-up: installing what is missing"
if ! dpkg --print-foreign-architectures | grep -qx armhf; then
    $SUDO dpkg --add-architecture armhf
fi
install_missing_packages "${NATIVE_PACKAGES[@]}"
install_missing_packages "${ARMHF_PACKAGES[@]}"
install_missing_packages "${VM_PACKAGES[@]}"
# The armhf build's libc++, extracted: it cannot be installed beside the amd64 one. (Its
# system/core is built from source: Debian's armhf android-lib* packages use libstdc++.)
fetch "$ROOT/scripts/fetch/libcxx-armhf.sh"
fetch "$ROOT/scripts/fetch/android-source.sh"
fetch "$ROOT/vm/fetch.sh" --arch x86_64
fetch "$ROOT/vm/fetch.sh" --arch armhf
zelk_progress "set-up: done"
