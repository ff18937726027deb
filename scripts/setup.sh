#!/usr/bin/env bash
# Installs everything the host build, the tests and the tools need on Debian 12.
# Idempotent: packages already present are skipped.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

NATIVE_PACKAGES=(
    android-platform-frameworks-native-headers
    android-libutils-dev
    android-liblog-dev
    android-libcutils-dev
    android-libbase-dev
    cmake
    make
    g++
    clang
    libclang-rt-14-dev
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    valgrind
    binutils
)

missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            echo "$pkg"
        fi
    done
}

install_packages() {
    local missing
    missing=$(missing_packages "$@")
    if [ -n "$missing" ]; then
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
    fi
}

$SUDO apt-get update -qq
install_packages "${NATIVE_PACKAGES[@]}"
