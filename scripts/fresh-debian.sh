#!/usr/bin/env bash
# Runs a command in a clone of this checkout on a fresh Debian 12 (bookworm) system: minbase
# made by mmdebstrap from the machine's own apt sources, plus git and ca-certificates, and
# nothing else of this machine but its downloaded .deb files. It shows whether the README's
# commands do all the set-up on a new machine.
#
#   scripts/fresh-debian.sh [--at PATH] [--keep] [--] [COMMAND [ARG]...]
#   scripts/fresh-debian.sh --remove
#     COMMAND   run as root in the clone, in a chroot with /proc, /sys and /dev mounted
#               (default: bash scripts/test.sh); its exit status is this script's
#     --at      where the clone lives in the fresh system (default /root/libzelksvc)
#     --keep    leave the system in place (unmounted) and print its folder; --remove removes it
#     --remove  end and remove every run whose script is gone, then the folder itself, cache
#               included, unless a run is still live
#
# The command's environment is HOME, PATH and LANG, plus TERM, CI, JOBS and ZELK_JOBS when set.
# The clone is of HEAD: committed work only. Everything lives in one folder of its own,
# ZELK_FRESH_DIR (default /var/tmp/zelk-fresh-debian): a system per run, removed afterwards,
# also on failure or interrupt, and a cache of .deb files kept between runs. A run whose script
# was killed (SIGKILL leaves no time to clean up) is ended and removed by the next run. The
# host's /var/cache/apt/archives seeds that cache by hard link, so a package is not downloaded
# again; the host's cache is never written. Needs root; installs mmdebstrap when it is missing.
#
# Remove the folder with --remove, never with plain rm -rf: a killed run's system still has the
# host's /dev and /sys bound in it, and rm crosses into them and deletes the host's own files.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/lib/apt-sources.sh
source "$ROOT/scripts/lib/apt-sources.sh"

usage() {
    echo "usage: scripts/fresh-debian.sh [--at PATH] [--keep] [--] [COMMAND [ARG]...]" >&2
    echo "       scripts/fresh-debian.sh --remove      (--help: what each does)" >&2
    exit 2
}
# The comment at the top of this file.
help() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"; exit 0; }
at=/root/libzelksvc keep=0 remove=0
while [ $# -gt 0 ]; do
    case "$1" in
        --at) [ $# -ge 2 ] || usage; at="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        --remove) remove=1; shift ;;
        -h|--help) help ;;
        --) shift; break ;;
        -*) usage ;;
        *) break ;;
    esac
done
case "$at" in
    /*) ;;
    *) echo "scripts/fresh-debian.sh: --at takes an absolute path, not '$at'" >&2; exit 2 ;;
esac
# The clone's path inside the system, with '.' and '..' worked out as the system's root would:
# one that climbs above that root would put the clone on the host.
inside=$(realpath -m -s "/fresh-root$at")
case "$inside" in
    /fresh-root/?*) at=${inside#/fresh-root} ;;
    *) echo "scripts/fresh-debian.sh: --at '$at' leaves the system's root" >&2; exit 2 ;;
esac
if [ $# -eq 0 ]; then set -- bash scripts/test.sh; fi
if [ "$(id -u)" -ne 0 ]; then
    echo "scripts/fresh-debian.sh: needs root (mmdebstrap, mount, chroot)" >&2
    exit 2
fi

say() { echo "[fresh] $*" >&2; }

# Resolved once, so that the paths compared with the kernel's (mount points, process roots) are
# the kernel's own, whatever ZELK_FRESH_DIR is: relative, or through a symlink.
mkdir -p "${ZELK_FRESH_DIR:-/var/tmp/zelk-fresh-debian}"
dir=$(realpath -e "${ZELK_FRESH_DIR:-/var/tmp/zelk-fresh-debian}")
archives="$dir/archives"

# "PID START" of a running process (START: its start time in clock ticks since boot), which
# names it for good: a later process may reuse its pid, not both. Fails for a zombie: it is done.
process_id() { # PID
    local stat fields
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    # Its fields after the command's name, which is in parentheses and may hold blanks.
    read -ra fields <<< "${stat##*) }"
    case "${fields[0]}" in Z | X) return 1 ;; esac
    echo "$1 ${fields[19]}"
}

# Mount points at or below PATH, deepest first. mountinfo escapes a blank, a tab, a newline and
# a backslash in octal.
mounts_below() { # PATH
    awk -v path="$1" '{
            target = $5
            gsub(/\\040/, " ", target); gsub(/\\011/, "\t", target)
            gsub(/\\012/, "\n", target); gsub(/\\134/, "\\", target)
            if (target == path || index(target, path "/") == 1) print length(target) "\t" target
        }' /proc/self/mountinfo | sort -rn | cut -f2-
}

# Whether process PID runs in RUN's system: its root is in it. A zombie has no root: it is done.
runs_in() { # PID RUN
    local link
    link=$(readlink "/proc/$1/root" 2>/dev/null) || return 1
    case "$link" in "$2/root" | "$2/root/"*) return 0 ;; esac
    return 1
}

# Ends what still runs in a run's system, unmounts what is mounted in it, and only then removes
# the run's folder (unless KEEP is 1), never crossing into another file system. Fails, leaving
# the folder, when something stays mounted.
clean_run() { # RUN [KEEP]
    local run="$1" keep="${2:-0}" pid pids=() alive mount
    for pid in /proc/[0-9]*; do
        if runs_in "${pid#/proc/}" "$run"; then pids+=("${pid#/proc/}"); fi
    done
    alive=("${pids[@]}")
    if [ ${#pids[@]} -gt 0 ]; then kill -TERM "${pids[@]}" 2>/dev/null || true; fi
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        pids=("${alive[@]}") alive=()
        for pid in "${pids[@]}"; do
            if runs_in "$pid" "$run"; then alive+=("$pid"); fi
        done
        [ ${#alive[@]} -gt 0 ] || break
        sleep 0.5
    done
    if [ ${#alive[@]} -gt 0 ]; then kill -KILL "${alive[@]}" 2>/dev/null || true; fi
    while IFS= read -r mount; do
        umount "$mount" 2>/dev/null || umount -l "$mount"
    done < <(mounts_below "$run")
    if [ -n "$(mounts_below "$run")" ]; then
        say "still mounted below $run; left in place:"
        mounts_below "$run" >&2
        return 1
    fi
    if [ "$keep" = 1 ]; then
        : > "$run/kept"
        say "kept: $run/root"
    else
        rm -rf --one-file-system "$run"
    fi
}

# Ends and removes the runs whose script is gone (and the kept ones, with ALL 1). Each run records
# its script's process_id in its owner file; a run without one was killed before it wrote it.
# Fails when a run is live or stays mounted.
clean_stale_runs() { # [ALL]
    local run owner live=0
    for run in "$dir"/run.*; do
        [ -d "$run" ] || continue
        if [ -e "$run/kept" ] && [ "${1:-0}" != 1 ]; then continue; fi
        if read -r owner < "$run/owner" 2>/dev/null &&
            [ "$(process_id "${owner%% *}")" = "$owner" ]; then
            live=1
            continue
        fi
        say "removing the run left by a script that is gone: $run"
        clean_run "$run" || live=1
    done
    return "$live"
}

# One scan at a time, and a run's owner file is written before another scan can see the run.
exec {lock}> "$dir/lock"
flock "$lock"
stale_status=0
clean_stale_runs "$remove" || stale_status=$?
if [ "$remove" = 1 ]; then
    if [ "$stale_status" != 0 ]; then
        say "a run is still live or mounted in $dir: not removed"
        exit 1
    fi
    rm -rf --one-file-system "$dir"
    say "removed $dir"
    exit 0
fi
mkdir -p "$archives"
run=$(mktemp -d "$dir/run.XXXXXX")
process_id $$ > "$run/owner"
exec {lock}>&-
root="$run/root"

# Runs on every way out, also when a step failed under set -e: so nothing in it may stop it.
cleanup() {
    local status=$?
    # A second interrupt must not stop it half-way, with the host's /dev still bound in the system.
    trap - EXIT
    trap '' INT TERM
    set +e
    clean_run "$run" "$keep"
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

if ! command -v mmdebstrap > /dev/null; then
    say "installing mmdebstrap"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends mmdebstrap > /dev/null
fi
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

# A symlink in the system (an absolute one above all) would lead the clone out of it.
case "$(realpath -m "$root$at")" in
    "$root"/?*) ;;
    *) echo "scripts/fresh-debian.sh: --at '$at' leads out of the system" >&2; exit 2 ;;
esac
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
