#!/usr/bin/env bash
# Fetches Android's source (Android 10's, and Android 14's for platform/android14) from Debian's
# source packages and unpacks each into build/.cache/NAME. apt verifies each tarball's checksum
# against the signed index.
#   frameworks-native  android-platform-frameworks-native 1:10.0.0+r36 (libbinder,
#                      libbinderthreadstate, servicemanager)
#   libselinux         android-platform-external-libselinux 10.0.0+r36 (libselinux, libsepol)
#   system-core        android-platform-system-core 1:10.0.0+r36 (Debian 11: liblog, libcutils,
#                      libutils, libbase, libpackagelistparser and the headers they need; init
#                      and property_service for the binder VM's property loading, rootdir for
#                      ld.config.txt; logd, logcat, libsysutils and libprocessgroup, for the
#                      VM's log daemon)
#   build-make         android-platform-build 1:10.0.0+r36 (Android 10's build/make: core/main.mk's
#                      artifact path check, core/envsetup.mk's partition folders and
#                      target/product/mainline_system.mk's path list)
#   tinyxml2           tinyxml2 9.0.0 (Debian's, for the conformance checker of the libc++ armhf
#                      build, which cannot link Debian's libstdc++ build of it)
#   benchmark          benchmark 1.7.1 (Debian's Google Benchmark, for the benchmarks of the libc++
#                      armhf build, likewise)
#   android14          android-platform-tools 34.0.5 (Debian 13, Android 14: frameworks/native's
#                      libs/binder and cmds/servicemanager, system/libbase, system/logging/liblog,
#                      system/core's libcutils and libutils, external/fmtlib)
# Usage: android-source.sh [NAME...]   (no NAME: all of them)
#
# The deb-src entries are the machine's own Debian sources made deb-src, for each row's suite
# through the entries that serve this release (scripts/lib/apt-sources.sh), so a local mirror or
# a proxy serves them too. They live in a private apt configuration under build/.cache/apt-src,
# so the machine's own sources are left alone. Only the upstream (orig) tarball is fetched
# (--tar-only): the build compiles Android's tree as it is, without Debian's packaging, and the
# archive serves some packages' debian tarballs but not others' (libselinux's and system-core's
# answer 404, which would fail the whole download).
# Another source package is one more row in PACKAGE, VERSION and SUITE.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CACHE="$ROOT/build/.cache"

declare -A PACKAGE=(
    [frameworks-native]=android-platform-frameworks-native
    [libselinux]=android-platform-external-libselinux
    [system-core]=android-platform-system-core
    [build-make]=android-platform-build
    [tinyxml2]=tinyxml2
    [benchmark]=benchmark
    [android14]=android-platform-tools
)
declare -A VERSION=(
    [frameworks-native]=1:10.0.0+r36-1
    [libselinux]=10.0.0+r36-1
    [system-core]=1:10.0.0+r36-7
    [build-make]=1:10.0.0+r36-1
    [tinyxml2]=9.0.0+dfsg-3.1
    [benchmark]=1.7.1-1
    [android14]=34.0.5-12
)
# The Debian suite whose source index serves the row (from the machine's own mirror and
# keyring).
declare -A SUITE=(
    [frameworks-native]=bookworm
    [libselinux]=bookworm
    [system-core]=bullseye
    [build-make]=bookworm
    [tinyxml2]=bookworm
    [benchmark]=bookworm
    [android14]=trixie
)
# Where a tarball holds far more than is needed: the folder of it that becomes build/.cache/NAME
# (none: the tarball's top), and the members of that folder to unpack (the rest stays in the
# tarball).
declare -A FOLDER=(
    [tinyxml2]=tinyxml2-9.0.0
    [benchmark]=benchmark-1.7.1
    [android14]=.
)
declare -A MEMBERS=(
    [system-core]="include liblog libcutils libutils base libsystem libbacktrace/include
                   libpackagelistparser libprocessgroup init property_service rootdir logd
                   logcat libsysutils"
    [build-make]="core/main.mk core/envsetup.mk target/product/mainline_system.mk"
    [tinyxml2]="tinyxml2.cpp tinyxml2.h LICENSE.txt"
    [benchmark]="CMakeLists.txt cmake include src LICENSE"
    [android14]="frameworks/native/libs/binder frameworks/native/cmds/servicemanager
        frameworks/native/cmds/service system/libbase system/logging/liblog system/core/include
        system/core/libcutils system/core/libutils system/core/libsystem
        system/core/libprocessgroup/include external/fmtlib/include external/fmtlib/src"
)

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    names=(frameworks-native libselinux system-core build-make tinyxml2 benchmark android14)
fi

# An unpack is marked by what it unpacked: the package, its version and suite, the folder and the
# members. Any change to a row unpacks it again.
stamp() { echo "$CACHE/$1/.unpacked"; }
unpacked() {
    echo "${PACKAGE[$1]}=${VERSION[$1]} ${SUITE[$1]} ${FOLDER[$1]:-.}:" ${MEMBERS[$1]:-}
}

wanted=()
for name in "${names[@]}"; do
    if [ -z "${PACKAGE[$name]:-}" ]; then
        echo "fetch/android-source.sh: unknown source '$name' (known: ${!PACKAGE[*]})" >&2
        exit 2
    fi
    if [ ! -f "$(stamp "$name")" ] || [ "$(cat "$(stamp "$name")")" != "$(unpacked "$name")" ]
    then
        wanted+=("$name")
    fi
done
if [ ${#wanted[@]} -eq 0 ]; then exit 0; fi
# shellcheck source=scripts/lib/progress.sh
source "$ROOT/scripts/lib/progress.sh"
# shellcheck source=scripts/lib/apt-sources.sh
source "$ROOT/scripts/lib/apt-sources.sh"

APT_DIR="$CACHE/apt-src"
mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial"
rm -f "$APT_DIR/sources.list.d"/*.sources
# shellcheck source=/dev/null
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
for suite in $(for name in "${wanted[@]}"; do echo "${SUITE[$name]}"; done | sort -u); do
    zelk_deb_src_sources "$suite" "$release" > "$APT_DIR/sources.list.d/debian-src-$suite.sources"
done
APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::sourceparts=$APT_DIR/sources.list.d"
          -o "Dir::State::Lists=$APT_DIR/lists")
zelk_progress "set-up: fetching Android's source (${wanted[*]}) into ${CACHE#"$ROOT"/}"
apt-get "${APT_OPTS[@]}" -qq update

download=$(mktemp -d)
trap 'rm -rf "$download"' EXIT
for name in "${wanted[@]}"; do
    package=${PACKAGE[$name]}
    version=${VERSION[$name]}
    mkdir -p "$download/$name"
    (cd "$download/$name" && apt-get "${APT_OPTS[@]}" -qq source --download-only --tar-only \
        "$package=$version" 2>&1 | grep -v "unsandboxed" || true)
    tarball=$(ls "$download/$name"/*.orig.tar.* 2>/dev/null | head -1)
    if [ -z "$tarball" ]; then
        echo "fetch/android-source.sh: $package $version was not downloaded" >&2
        exit 1
    fi
    dest="$CACHE/$name"
    rm -rf "$dest"
    mkdir -p "$dest"
    folder=${FOLDER[$name]:-}
    # A row's members may span lines.
    read -r -d "" -a members <<< "${MEMBERS[$name]:-}" || true
    if [ -n "$folder" ]; then
        IFS=/ read -r -a depth <<< "$folder"
        tar -xf "$tarball" -C "$dest" --strip-components=${#depth[@]} "${members[@]/#/$folder/}"
    else
        tar -xf "$tarball" -C "$dest" "${members[@]}"
    fi
    unpacked "$name" > "$(stamp "$name")"
done
