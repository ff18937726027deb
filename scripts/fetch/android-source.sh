#!/usr/bin/env bash
# Fetches Android 10's frameworks/native (Debian source package android-platform-frameworks-native,
# 1:10.0.0+r36: libbinder, libbinderthreadstate and servicemanager) and unpacks it into
# build/.cache/frameworks-native. apt verifies the tarball's checksum against the signed index.
#
# The deb-src entry lives in a private apt configuration under build/.cache/apt-src, so the
# machine's own sources are left alone. The package's debian tarball is not served, hence
# --tar-only.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CACHE="$ROOT/build/.cache"
PACKAGE=android-platform-frameworks-native
VERSION=1:10.0.0+r36-1
DEST="$CACHE/frameworks-native"
STAMP="$DEST/.unpacked-$VERSION"

if [ -f "$STAMP" ]; then exit 0; fi
# shellcheck source=scripts/lib/progress.sh
source "$ROOT/scripts/lib/progress.sh"
zelk_progress "set-up: fetching Android 10's frameworks/native source ($PACKAGE $VERSION," \
              "3.7 MB) into ${DEST#"$ROOT"/}"

APT_DIR="$CACHE/apt-src"
mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial"
cat > "$APT_DIR/sources.list.d/debian-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
SOURCES
APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::sourceparts=$APT_DIR/sources.list.d"
          -o "Dir::State::Lists=$APT_DIR/lists")
apt-get "${APT_OPTS[@]}" -qq update

download=$(mktemp -d)
trap 'rm -rf "$download"' EXIT
(cd "$download" && apt-get "${APT_OPTS[@]}" -qq source --download-only --tar-only \
    "$PACKAGE=$VERSION" 2>&1 | grep -v "unsandboxed" || true)
tarball=$(ls "$download"/*.orig.tar.* 2>/dev/null | head -1)
if [ -z "$tarball" ]; then
    echo "fetch/android-source.sh: $PACKAGE $VERSION was not downloaded" >&2
    exit 1
fi
rm -rf "$DEST"
mkdir -p "$DEST"
tar -xf "$tarball" -C "$DEST"
touch "$STAMP"
