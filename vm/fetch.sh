#!/usr/bin/env bash
# Fetches Debian's kernel for the binder VM, without installing it, into
# build/.cache/vm/ARCH/kernel: the kernel image, the modules the guest loads (with everything
# they depend on), modules.order, their load order, and the files the architecture takes from
# other packages of its own (VM_EXTRA_PACKAGES).
#
#   vm/fetch.sh [--arch x86_64|armhf]
#
# Idempotent: nothing is downloaded while the cache holds the kernel package that the
# metapackage currently depends on. The package is named through the metapackage because a
# named kernel version leaves the archive after the next security update.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ARCH=x86_64
while [ $# -gt 0 ]; do
    case "$1" in
        --arch) ARCH="${2:-}"; shift 2 || { echo "usage: vm/fetch.sh [--arch x86_64|armhf]" >&2; exit 2; } ;;
        *) echo "usage: vm/fetch.sh [--arch x86_64|armhf]" >&2; exit 2 ;;
    esac
done
if [ ! -f "$ROOT/vm/arch/$ARCH.sh" ]; then
    echo "vm/fetch.sh: unknown architecture '$ARCH'" >&2
    exit 2
fi
# shellcheck source=vm/arch/x86_64.sh
source "$ROOT/vm/arch/$ARCH.sh"
CACHE="$ROOT/build/.cache/vm/$ARCH"
DEST="$CACHE/kernel"

say() { echo "vm/fetch.sh: $*" >&2; }
# shellcheck source=scripts/lib/progress.sh
source "$ROOT/scripts/lib/progress.sh"

# The kernel package the metapackage depends on, and its version: the metapackage depends on
# exactly one version of it, "linux-image-X (= VERSION)". One apt-cache call (each costs ~1.5 s).
resolve_kernel_package() {
    apt-cache show --no-all-versions "$VM_KERNEL_META:$VM_DEB_ARCH" 2>/dev/null |
        sed -n 's/^Depends: .*\(linux-image-[^ ,:]*\)[^ ,]* (= \([^)]*\)).*/\1 \2/p' | head -1 |
        grep .
}

# Writes the vmlinux inside a bzImage: the payload is the first compressed stream (of any
# kind the kernel supports) that decompresses to an ELF file. Decompressors complain about
# the bytes after the stream; only the output's ELF magic counts.
vm_extract_vmlinux() { # VMLINUZ DEST
    local image="$1" dest="$2" magic tool offset
    local -a kinds=('\x1f\x8b\x08:gzip -dc' '\xfd7zXZ\x00:xz -dc' '\x28\xb5\x2f\xfd:zstd -dcq'
                    '\x5d\x00\x00\x00:xz -dc --format=lzma' 'BZh:bzip2 -dc')
    for kind in "${kinds[@]}"; do
        magic="${kind%%:*}" tool="${kind#*:}"
        for offset in $(LC_ALL=C grep -obUaP "$magic" "$image" | cut -d: -f1); do
            # shellcheck disable=SC2086
            tail -c +$((offset + 1)) "$image" | $tool > "$dest" 2>/dev/null || true
            if [ "$(head -c 4 "$dest" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ]; then
                return 0
            fi
        done
    done
    rm -f "$dest"
    say "no ELF kernel found inside $image"
    return 1
}

# Prints the modules to load, dependencies first, from the .modinfo "depends=" of each.
# MODDIR is the package's lib/modules/VERSION; module names use '_' where files may use '-'.
declare -A MODULE_PATH=() MODULE_STATE=()
module_order() { # MODDIR ROOT...
    local moddir="$1" ko name
    shift
    while IFS= read -r ko; do
        name=$(basename "$ko" .ko)
        MODULE_PATH[${name//-/_}]="$ko"
    done < <(find "$moddir" -name '*.ko')
    for name in "$@"; do visit_module "$name"; done
}
visit_module() {
    local name="${1//-/_}" dep deps
    case "${MODULE_STATE[$name]:-}" in
        done) return 0 ;;
        visiting) say "module dependency loop through $name"; return 1 ;;
    esac
    if [ -z "${MODULE_PATH[$name]:-}" ]; then
        say "module $name is not in the kernel package"
        return 1
    fi
    MODULE_STATE[$name]=visiting
    deps=$(readelf -p .modinfo "${MODULE_PATH[$name]}" |
           sed -n 's/^ *\[ *[0-9a-f]*\]  depends=//p')
    for dep in ${deps//,/ }; do visit_module "$dep"; done
    MODULE_STATE[$name]="done"
    echo "$name"
}

if ! wanted=$(resolve_kernel_package); then
    if [ -f "$DEST/package" ]; then
        say "cannot resolve $VM_KERNEL_META; keeping $(cat "$DEST/package")"
        exit 0
    fi
    say "cannot resolve $VM_KERNEL_META (run apt-get update first)"
    exit 1
fi
# The stamp holds the module list too, so that a changed list fetches again.
# Architectures that need no other package leave VM_EXTRA_PACKAGES unset.
[ -n "${VM_EXTRA_PACKAGES+set}" ] || VM_EXTRA_PACKAGES=()
stamp="$wanted ${VM_MODULES[*]}${VM_EXTRA_PACKAGES[*]:+ ${VM_EXTRA_PACKAGES[*]}}"
if [ -f "$DEST/package" ] && [ "$(cat "$DEST/package")" = "$stamp" ]; then exit 0; fi

read -r package version <<<"$wanted"
zelk_progress "set-up: fetching the $ARCH VM's kernel, $package $version"
mkdir -p "$CACHE"
work=$(mktemp -d "$CACHE/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download -qq "$package:$VM_DEB_ARCH=$version" 2>&1 |
    grep -v "unsandboxed" >&2 || true)
deb=$(ls "$work"/*.deb 2>/dev/null | head -1)
if [ -z "$deb" ]; then
    say "$package $version was not downloaded"
    exit 1
fi
dpkg-deb -x "$deb" "$work/pkg"
rm -f "$deb"

new="$work/kernel"
mkdir -p "$new/modules"
vmlinuz=$(ls "$work"/pkg/boot/vmlinuz-* | head -1)
vm_make_kernel "$vmlinuz" "$new/$VM_KERNEL_FILE"
moddir=$(ls -d "$work"/pkg/lib/modules/*/ | head -1)
module_order "$moddir" "${VM_MODULES[@]}" > "$new/modules.order"
while read -r name; do
    cp "${MODULE_PATH[$name]}" "$new/modules/$name.ko"
done < "$new/modules.order"
# PACKAGE:PATH: the package's current version for this architecture, and one file of it.
for extra in "${VM_EXTRA_PACKAGES[@]}"; do
    extra_package="${extra%%:*}" extra_path="${extra#*:}"
    mkdir "$work/extra"
    (cd "$work/extra" && apt-get download -qq "$extra_package:$VM_DEB_ARCH" 2>&1 |
        grep -v "unsandboxed" >&2 || true)
    extra_deb=$(ls "$work"/extra/*.deb 2>/dev/null | head -1)
    if [ -z "$extra_deb" ]; then
        say "$extra_package:$VM_DEB_ARCH was not downloaded"
        exit 1
    fi
    dpkg-deb -x "$extra_deb" "$work/extra/pkg"
    if [ ! -f "$work/extra/pkg/$extra_path" ]; then
        say "$extra_package:$VM_DEB_ARCH has no $extra_path"
        exit 1
    fi
    cp "$work/extra/pkg/$extra_path" "$new/$(basename "$extra_path")"
    rm -rf "$work/extra"
done
echo "$stamp" > "$new/package"

rm -rf "$DEST"
mv "$new" "$DEST"
zelk_progress "set-up: the $ARCH VM's kernel $version is ready in ${DEST#"$ROOT"/}" \
              "($(du -sh "$DEST" | cut -f1))"
