#!/usr/bin/env bash
# Runs a command in a clone of this checkout on a fresh Debian 12 (bookworm) system: minbase
# made by mmdebstrap from the machine's own apt sources, plus git and ca-certificates, and
# nothing else of this machine but its downloaded .deb files. It shows whether the README's
# commands do all the set-up on a new machine.
#
#   scripts/fresh-debian.sh [--at PATH] [--keep] [--] [COMMAND [ARG]...]
#     COMMAND  run as root in the clone, in a chroot with /proc, /sys and /dev mounted
#              (default: bash scripts/test.sh); its exit status is this script's
#     --at     where the clone lives in the fresh system (default /root/libzelksvc)
#     --keep   leave the system in place and print its folder
#
# The command's environment is HOME, PATH and LANG, plus TERM, CI, JOBS and ZELK_JOBS when set.
# The clone is of HEAD: committed work only. Everything lives in one folder of its own,
# ZELK_FRESH_DIR (default /var/tmp/zelk-fresh-debian): a system per run, removed afterwards,
# also on failure or interrupt, and a cache of .deb files kept between runs. The host's
# /var/cache/apt/archives seeds that cache by hard link, so a package is not downloaded again;
# the host's cache is never written. Needs root; installs mmdebstrap when it is missing.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/lib/apt-sources.sh
source "$ROOT/scripts/lib/apt-sources.sh"

usage() {
    echo "usage: scripts/fresh-debian.sh [--at PATH] [--keep] [--] [COMMAND [ARG]...]" >&2
    exit 2
}
at=/root/libzelksvc keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --at) [ $# -ge 2 ] || usage; at="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        --) shift; break ;;
        -*) usage ;;
        *) break ;;
    esac
done
case "$at" in
    /*) ;;
    *) echo "scripts/fresh-debian.sh: --at takes an absolute path, not '$at'" >&2; exit 2 ;;
esac
if [ $# -eq 0 ]; then set -- bash scripts/test.sh; fi
if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/fresh-debian.sh: needs root (mmdebstrap, mount, chroot)" >&2
    exit 2
fi

say() { echo "[fresh] $*" >&2; }

if ! command -v mmdebstrap > /dev/null; then
    say "installing mmdebstrap"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends mmdebstrap > /dev/null
fi

dir="${ZELK_FRESH_DIR:-/var/tmp/zelk-fresh-debian}"
archives="$dir/archives"
mkdir -p "$archives"
run=$(mktemp -d "$dir/run.XXXXXX")
root="$run/root"

# Mount points at or below the system's root, deepest first. mountinfo escapes a blank as \040.
mounts_below_root() {
    awk -v root="$root" '{
            target = $5; gsub(/\\040/, " ", target)
            if (target == root || index(target, root "/") == 1) print length(target) "\t" target
        }' /proc/self/mountinfo | sort -rn | cut -f2-
}

# Ends what still runs in the system (its processes are the ones whose root is in it), unmounts,
# and only then removes the run's folder, never crossing into another file system.
cleanup() {
    local status=$? pid pids=() mount
    trap - EXIT INT TERM
    for pid in /proc/[0-9]*; do
        if [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ]; then pids+=("${pid#/proc/}"); fi
    done
    if [ ${#pids[@]} -gt 0 ]; then
        kill -TERM "${pids[@]}" 2>/dev/null || true
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "${pids[@]}" 2>/dev/null || break
            sleep 0.5
        done
        kill -KILL "${pids[@]}" 2>/dev/null || true
    fi
    while IFS= read -r mount; do
        umount "$mount" 2>/dev/null || umount -l "$mount" || true
    done < <(mounts_below_root)
    if [ -n "$(mounts_below_root)" ]; then
        say "still mounted below $root; left in place:"
        mounts_below_root >&2
    elif [ "$keep" = 1 ]; then
        say "kept: $root"
    else
        rm -rf --one-file-system "$run"
    fi
    say "exit status $status"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Hard-links the .deb files of each FROM folder into TO, where TO has none of that name.
link_debs() { # FROM... TO
    local to="${*: -1}"
    find "${@:1:$#-1}" -maxdepth 1 -name '*.deb' -exec cp -l -n -t "$to" {} + 2>/dev/null || true
}

say "making a minimal Debian 12 system with mmdebstrap in $root (about a minute)"
start=$(date +%s)
mapfile -t sources < <(zelk_apt_source_files)
if [ ${#sources[@]} -eq 0 ]; then
    echo "scripts/fresh-debian.sh: this machine has no apt sources to make the system from" >&2
    exit 1
fi
mmdebstrap --quiet --variant=minbase --include=ca-certificates,git --format=directory \
    bookworm "$root" "${sources[@]}"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# apt's archive cache, seeded from the host's and from earlier runs.
link_debs /var/cache/apt/archives "$archives" "$root/var/cache/apt/archives"
say "made in $(( $(date +%s) - start )) s"

mount -t proc proc "$root/proc"
for fs in sys dev; do
    mount --rbind "/$fs" "$root/$fs"
    # A slave mount: unmounting it later cannot unmount the host's own.
    mount --make-rslave "$root/$fs"
done

mkdir -p "$root$(dirname "$at")"
git clone -q "$ROOT" "$root$at"
say "$(git -C "$ROOT" log -1 --format='%h %s' | cut -c1-72)"
say "fresh Debian 12 system at $at: $*"

environment=(HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8)
for name in TERM CI JOBS ZELK_JOBS; do
    if [ -n "${!name:-}" ]; then environment+=("$name=${!name}"); fi
done
# In the background, so that INT and TERM reach the trap at once.
chroot "$root" /usr/bin/env -i "${environment[@]}" \
    bash -c 'cd "$1" && shift && exec "$@"' _ "$at" "$@" &
status=0
wait $! || status=$?
link_debs "$root/var/cache/apt/archives" "$archives"
exit "$status"
