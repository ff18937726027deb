#!/usr/bin/env bash
# Extracts LLVM 14's libc++, libc++abi and libunwind for armhf into a private sysroot,
# build/.cache/libcxx-armhf (or DEST), for cmake/toolchain-armhf.cmake. Debian 12's armhf
# packages cannot be installed beside the amd64 ones (both ship /usr/lib/llvm-14/lib/libc++.so.1.0),
# so they are downloaded with apt (which checks them against the signed index) and unpacked, not
# installed. Idempotent: a sysroot of the same version is left as it is.
# Usage: libcxx-armhf.sh [DEST]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
DEST="${1:-$ROOT/build/.cache/libcxx-armhf}"

PACKAGES=(libc++-14-dev libc++1-14 libc++abi1-14 libc++abi-14-dev libunwind-14 libunwind-14-dev)

# The version apt would download, so that a newer point release replaces the sysroot.
version=$(apt-cache policy libc++1-14:armhf | sed -n 's/^ *Candidate: //p')
if [ -z "$version" ] || [ "$version" = "(none)" ]; then
    echo "fetch/libcxx-armhf.sh: no libc++1-14:armhf in apt's lists; add the armhf architecture" \
         "(dpkg --add-architecture armhf; apt-get update), as scripts/setup.sh does" >&2
    exit 1
fi
stamp="$DEST/.extracted-${version//:/_}"
if [ -f "$stamp" ]; then exit 0; fi

# shellcheck source=scripts/lib/progress.sh
source "$ROOT/scripts/lib/progress.sh"
zelk_progress "set-up: extracting armhf libc++ $version (${PACKAGES[*]}) into ${DEST#"$ROOT"/}"
download=$(mktemp -d)
trap 'rm -rf "$download"' EXIT
# As root, apt warns that its _apt user cannot write the private folder; that is expected here.
(cd "$download" && apt-get download -qq "${PACKAGES[@]/%/:armhf=$version}") \
    2> >(grep -v "unsandboxed" >&2)
rm -rf "$DEST"
mkdir -p "$DEST"
for deb in "$download"/*.deb; do dpkg-deb -x "$deb" "$DEST"; done
touch "$stamp"
