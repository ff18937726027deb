#!/usr/bin/env bash
# Installs everything the host build, the tests and the tools need on Debian 12.
# Idempotent: packages already present are skipped.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/lib/progress.sh
source "$ROOT/scripts/lib/progress.sh"
# shellcheck source=scripts/lib/packages.sh
source "$ROOT/scripts/lib/packages.sh"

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
    libclang-rt-14-dev
    llvm  # llvm-symbolizer: sanitizer reports name functions, as their suppressions do
    clang-tidy jq  # scripts/tidy.sh, in the host stage
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libbenchmark-tools python3-scipy  # compare.py and its U test, for bench.sh --binder
    valgrind
    binutils
    abigail-tools
    libtinyxml2-dev  # zelksvc-conformance's JUnit report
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
    # The VM's SELinux policy: m4 and checkpolicy build it, setools' sesearch checks it.
    m4
    checkpolicy
    setools
)

# The 32-bit Arm cross build, run under qemu-user, and the Android.bp tools.
ARMHF_PACKAGES=(
    g++-arm-linux-gnueabihf
    qemu-user
    android-libutils-dev:armhf
    android-liblog-dev:armhf
    android-libbase-dev:armhf
    android-libcutils-dev:armhf
    libgtest-dev:armhf
    libgmock-dev:armhf
    libtinyxml2-dev:armhf
    libpcre2-dev:armhf
    libssl-dev:armhf
    blueprint-tools
    mini-soong
)

install_packages() {
    local missing
    missing=$(missing_packages "$@")
    if [ -n "$missing" ]; then
        zelk_progress "set-up: installing $(wc -w <<< "$missing") packages: ${missing//$'\n'/ }"
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
    fi
}

# The armhf libbacktrace loads 7z.so, and apt satisfies that with the amd64 p7zip-full. The armhf
# build is extracted, not installed, where cmake/toolchain-armhf.cmake looks for it.
fetch_armhf_7z() {
    local dest="$1" tmp
    if [ -f "$dest/usr/lib/p7zip/7z.so" ]; then return; fi
    zelk_progress "set-up: fetching the armhf 7z.so (p7zip-full:armhf) for armhf libbacktrace"
    tmp=$(mktemp -d)
    (cd "$tmp" && apt-get download -qq p7zip-full:armhf)
    mkdir -p "$dest"
    dpkg-deb -x "$tmp"/p7zip-full_*_armhf.deb "$dest"
    rm -rf "$tmp"
}

zelk_progress "set-up: updating apt's package lists, then installing what is missing"
if ! dpkg --print-foreign-architectures | grep -qx armhf; then
    $SUDO dpkg --add-architecture armhf
fi
$SUDO apt-get update -qq
install_packages "${NATIVE_PACKAGES[@]}"
install_packages "${ARMHF_PACKAGES[@]}"
install_packages "${VM_PACKAGES[@]}"
fetch_armhf_7z "$ROOT/build/.cache/p7zip-armhf"
bash "$ROOT/scripts/fetch/android-source.sh"
bash "$ROOT/vm/fetch.sh" --arch x86_64
bash "$ROOT/vm/fetch.sh" --arch armhf
zelk_progress "set-up: done"
