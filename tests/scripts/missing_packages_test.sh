#!/usr/bin/env bash
# missing_packages against a dpkg database of our own (DPKG_ADMINDIR): a package counts as
# installed only for the architecture asked for (none named: the machine's), or as
# Architecture: all. Then install_missing_packages, with apt stood in by a stub that records its
# calls: apt's lists are updated only when something is to be installed, and once a run. Prints
# a line per case; exits 1 when any failed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=scripts/lib/packages.sh
source "$ROOT/scripts/lib/packages.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
native=$(dpkg --print-architecture)
other=armhf
if [ "$native" = armhf ]; then other=amd64; fi

# The database: PACKAGE ARCHITECTURE MULTI-ARCH STATUS.
mkdir -p "$WORK/db/info" "$WORK/db/updates"
printf '%s\n' "$native" "$other" > "$WORK/db/arch"
while read -r package architecture multiarch status; do
    printf 'Package: %s\nStatus: %s\nArchitecture: %s\nMulti-Arch: %s\nVersion: 1\n' \
        "$package" "${status//_/ }" "$architecture" "$multiarch"
    printf 'Maintainer: m\nDescription: d\n\n'
done > "$WORK/db/status" <<DB
only-other $other same install_ok_installed
both $native same install_ok_installed
both $other same install_ok_installed
only-native $native same install_ok_installed
arch-all all foreign install_ok_installed
unpacked $native same install_ok_unpacked
removed $native same deinstall_ok_config-files
DB
export DPKG_ADMINDIR="$WORK/db"

failed=0
check() { # NAME "PACKAGE..." "EXPECTED..."
    local printed
    # shellcheck disable=SC2086 # the lists are words
    printed=$(missing_packages $2 | tr '\n' ' ')
    if [ "$printed" = "${3:+$3 }" ]; then
        echo "ok   $1"
    else
        printf 'FAIL %s\n     printed:  %s\n     expected: %s\n' "$1" "$printed" "$3"
        failed=1
    fi
}

check "another architecture's instance does not count" "only-other" "only-other:$native"
check "the machine's own, named or not" "only-native only-native:$native" ""
check "each architecture of a Multi-Arch: same package" "both both:$other" ""
check "an instance asked for by architecture" "only-native:$other" "only-native:$other"
check "Architecture: all serves every one" "arch-all arch-all:$other" ""
check "not fully installed" "unpacked removed" "unpacked:$native removed:$native"
check "unknown, beside known ones" "both nowhere only-other:$other" "nowhere:$native"

# Records apt's calls, one a line.
zelk_apt_get() { echo "$*" >> "$WORK/apt"; }
zelk_progress() { :; }
# Each case, in this order, one run: the packages asked for, then the calls apt got for them
# ("none", or ';' between calls).
while IFS='|' read -r packages expected; do
    : > "$WORK/apt"
    # shellcheck disable=SC2086 # the lists are words
    install_missing_packages $packages
    calls=$(paste -sd';' "$WORK/apt")
    if [ "${calls:-none}" = "$expected" ]; then
        echo "ok   install_missing_packages $packages: $expected"
    else
        printf 'FAIL install_missing_packages %s\n     apt got:  %s\n     expected: %s\n' \
            "$packages" "${calls:-none}" "$expected"
        failed=1
    fi
done <<CASES
only-native arch-all|none
only-native nowhere|update -qq;install -y --no-install-recommends nowhere:$native
only-other|install -y --no-install-recommends only-other:$native
both|none
CASES
exit $failed
