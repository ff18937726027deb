#!/usr/bin/env bash
# zelk_apt_get while another process holds one of apt's locks, on an apt configuration of our
# own (APT_CONFIG) whose lock files a helper holds as apt does (a POSIX lock); apt-get itself is
# a stub that records when and how it was called. Prints a line per case; exits 1 when any
# failed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=scripts/lib/apt-lock.sh
source "$ROOT/scripts/lib/apt-lock.sh"
WORK=$(mktemp -d)
locker=""
trap 'if [ -n "$locker" ]; then kill "$locker" 2> /dev/null || true; fi; rm -rf "$WORK"' EXIT

mkdir -p "$WORK/dpkg" "$WORK/lists" "$WORK/archives"
touch "$WORK/dpkg/status" "$WORK/dpkg/lock-frontend" "$WORK/dpkg/lock" "$WORK/lists/lock" \
    "$WORK/archives/lock"
printf 'Dir::State::status "%s";\nDir::State::Lists "%s";\nDir::Cache::Archives "%s";\n' \
    "$WORK/dpkg/status" "$WORK/lists/" "$WORK/archives/" > "$WORK/apt.conf"
export APT_CONFIG="$WORK/apt.conf"
SUDO=""

# Records its arguments and whether the lock's holder was still there.
apt-get() {
    local held=gone
    if [ -n "$locker" ] && kill -0 "$locker" 2>/dev/null; then held=held; fi
    echo "$held $*" > "$WORK/called"
}

failed=0
report() { # NAME OK DETAILS
    if [ "$2" = 1 ]; then echo "ok   $1"; else printf 'FAIL %s\n%s\n' "$1" "$3"; failed=1; fi
}

# Holds a POSIX lock on FILE for SECONDS, in the background ($locker).
hold() { # FILE SECONDS
    rm -f "$WORK/ready"
    python3 -c 'import fcntl, sys, time
lock = open(sys.argv[1], "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(float(sys.argv[3]))' "$1" "$WORK/ready" "$2" &
    locker=$!
    while [ ! -e "$WORK/ready" ]; do sleep 0.05; done
}

# Each case: the lock held (none: no holder), for how long, the wait's bound, and what the call
# must find: the holder gone, or still there once the bound has passed.
while read -r lock seconds bound expected; do
    locker=""
    if [ "$lock" != none ]; then hold "$WORK/$lock" "$seconds"; fi
    ZELK_APT_LOCK_WAIT=$bound zelk_apt_get update -qq 2> "$WORK/err"
    said=$(cat "$WORK/err")
    read -r found arguments < "$WORK/called"
    case "$expected" in
        quiet) ok=$([ -z "$said" ] && [ "$arguments" = "-o DPkg::Lock::Timeout=$bound update -qq" ] &&
                    echo 1) || true ;;
        # A bound that ran out still leaves apt a positive one: 0 would fail at once, -1 (what
        # the bound less the time waited comes to) would wait for ever.
        *) timeout=$(sed -n 's/^-o DPkg::Lock::Timeout=\([0-9]*\) update -qq$/\1/p' \
                         <<< "$arguments")
           ok=$([ "$found" = "$expected" ] && [[ "$said" == *"held by $locker python3"* ]] &&
                [ "${timeout:-0}" -ge 1 ] && echo 1) || true ;;
    esac
    report "$lock held ${seconds}s, waiting at most ${bound}s: the holder $expected" "${ok:-0}" \
        "     said: $said
     apt-get found the holder $found, was given: $arguments"
    if [ -n "$locker" ]; then kill "$locker" 2>/dev/null || true; wait "$locker" 2>/dev/null || true; fi
done <<'EOF_'
none 0 30 quiet
dpkg/lock-frontend 1 30 gone
dpkg/lock 1 30 gone
lists/lock 1 30 gone
archives/lock 1 30 gone
lists/lock 30 1 held
EOF_

# Nothing held, but the look for a holder takes over a second: the bound apt is given is still the
# whole of it, as a second boundary crossed before any wait must not shorten it.
eval "original_$(declare -f zelk_apt_lock_holder)"
zelk_apt_lock_holder() { sleep 1.1; original_zelk_apt_lock_holder; }
ZELK_APT_LOCK_WAIT=30 zelk_apt_get update -qq 2> "$WORK/err"
read -r found arguments < "$WORK/called"
ok=$([ ! -s "$WORK/err" ] && [ "$arguments" = "-o DPkg::Lock::Timeout=30 update -qq" ] && echo 1) ||
    true
report "none held, a slow look for a holder: the whole bound" "${ok:-0}" \
    "     apt-get was given: $arguments"
exit $failed
