#!/usr/bin/env bash
# scripts/fresh-debian.sh's clean-up and its --at check, on stand-in systems: a stub mmdebstrap,
# first on PATH, makes a root of static busybox, in which the script mounts /proc, /sys and /dev
# and runs its command as it would in Debian. Each case checks what is left behind: mounts and
# processes in the script's folder, run folders. Needs root (without it, the rest is skipped:
# exit 77 when nothing failed). Prints a line per case; exits 1 when any failed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
SCRIPT="$ROOT/scripts/fresh-debian.sh"
failed=0
report() { # NAME OK DETAILS
    if [ "$2" = 1 ]; then echo "ok   $1"; else printf 'FAIL %s\n%s\n' "$1" "$3"; failed=1; fi
}

# The help, before anything else is done: how to remove the folder without crossing into a
# killed run's mounts.
help=$(bash "$SCRIPT" --help 2>&1) || true
report "--help says how to remove the folder" \
    "$([[ "$help" == *"--remove"*"never with plain rm -rf"* ]] && echo 1)" "     said: $help"

if [ "$(id -u)" != 0 ]; then
    echo "the rest skipped: needs root (mount, chroot)"
    if [ "$failed" = 1 ]; then exit 1; fi
    exit 77
fi
WORK=$(realpath "$(mktemp -d /var/tmp/zelk-fresh-test.XXXXXX)")
# Where a clone led out of the system through a symlink would land on the host.
OUTSIDE="/run/${WORK##*/}"
parent=""

# Whatever a faulty script leaves: its processes ended, its mounts (slave ones: the host's own
# stay) detached, and only then the files removed.
teardown() {
    local pid
    set +e
    if [ -n "$parent" ]; then kill "$parent" 2> /dev/null; fi
    for pid in /proc/[0-9]*; do
        case "$(readlink "$pid/root" 2>/dev/null)" in "$WORK"/*) kill -KILL "${pid#/proc/}" ;; esac
    done
    mounts "$WORK" | xargs -r -d '\n' umount -l
    if [ -n "$(mounts "$WORK")" ]; then
        echo "still mounted below $WORK: left in place" >&2
    else
        rm -rf --one-file-system "$WORK"
    fi
    rm -rf --one-file-system "$OUTSIDE"
}
trap teardown EXIT

# Mount points below PATH (no blanks in this test's paths), deepest first.
mounts() { awk -v p="$1/" 'index($5, p) == 1 { print $5 }' /proc/self/mountinfo | sort -r; }

# The pids of the processes whose root is below PATH.
processes() {
    local pid
    for pid in /proc/[0-9]*; do
        case "$(readlink "$pid/root" 2>/dev/null)" in "$1"/*) echo "${pid#/proc/}" ;; esac
    done
}

# What a run of the script left in folder DIR: mounts, processes, run folders.
leftovers() { # DIR
    local dir
    dir=$(realpath -m "$1")
    mounts "$dir" | sed 's/^/mount /'
    processes "$dir" | sed 's/^/process /'
    if [ -d "$dir" ]; then find "$dir" -maxdepth 1 -name 'run.*' | sed 's/^/folder /'; fi
}

mkdir -p "$WORK/bin"
cat > "$WORK/bin/mmdebstrap" <<'EOF_'
#!/usr/bin/env bash
# Stands in for mmdebstrap: a root with static busybox, the commands the script's chroot runs,
# and Debian's /var/run, an absolute symlink.
set -euo pipefail
while [ "$1" != bookworm ]; do shift; done
root="$2"
echo "$root" >> "$(dirname "$0")/made"
mkdir -p "$root"/{bin,usr/bin,etc,proc,sys,dev,root,var/cache/apt/archives}
ln -s /run "$root/var/run"
cp /bin/busybox "$root/bin/busybox"
for applet in sh env sleep pwd; do ln -s /bin/busybox "$root/usr/bin/$applet"; done
printf '#!/bin/busybox sh\nexec /bin/busybox sh "$@"\n' > "$root/usr/bin/bash"
chmod +x "$root/usr/bin/bash"
EOF_
chmod +x "$WORK/bin/mmdebstrap"

# Runs the script with the stub, folder DIR, from $WORK; its stderr in $WORK/err.
fresh() { # DIR ARG...
    local dir="$1"
    shift
    (cd "$WORK" && ZELK_FRESH_DIR="$dir" PATH="$WORK/bin:$PATH" bash "$SCRIPT" "$@" \
        < /dev/null 2> "$WORK/err")
}

# A run whose command leaves a process behind and exits 3, with the folder given as a user may:
# everything it made ends with it, and the status is the command's.
mkdir -p "$WORK/real"
ln -s real "$WORK/link"
for dir in relative "$WORK/link" link; do
    status=0
    fresh "$dir" -- sh -c 'sleep 600 & exit 3' > /dev/null || status=$?
    case "$dir" in /*) path=$dir ;; *) path=$WORK/$dir ;; esac
    left=$(leftovers "$path")
    report "ZELK_FRESH_DIR=$dir: the command's status, nothing left" \
        "$([ "$status" = 3 ] && grep -qx '\[fresh\] exit status 3' "$WORK/err" &&
            [ -z "$left" ] && echo 1)" "     status $status, left: $left
$(cat "$WORK/err")"
done

# Starts a run in folder $WORK/DIR whose command waits ($waiting: the script's pid), and waits
# until the command runs. With UNREAPED, the script's parent never reaps it ($parent), so that
# once killed it stays a zombie, as under a runner that was killed too.
start_waiting_run() { # DIR [UNREAPED]
    local script=(bash "$SCRIPT" -- sleep 600)
    if [ -n "${2:-}" ]; then
        (cd "$WORK"
            ZELK_FRESH_DIR="$WORK/$1" PATH="$WORK/bin:$PATH" "${script[@]}" > /dev/null \
                2> "$WORK/$1.err" &
            echo $! > "$WORK/$1.pid"
            exec sleep 600) &
        parent=$!
        while [ ! -s "$WORK/$1.pid" ]; do sleep 0.05; done
        waiting=$(cat "$WORK/$1.pid")
    else
        (cd "$WORK" && ZELK_FRESH_DIR="$WORK/$1" PATH="$WORK/bin:$PATH" \
            exec "${script[@]}" > /dev/null 2> "$WORK/$1.err") &
        waiting=$!
    fi
    for _ in $(seq 300); do
        [ -z "$(processes "$WORK/$1")" ] || return 0
        sleep 0.1
    done
    echo "the waiting run did not start:" >&2
    cat "$WORK/$1.err" >&2
}

# What a live run has: its mounts and processes, its owner file and the number of its files
# (its mounts' files not counted: the host's /dev and /sys).
live_run() { # DIR
    local run
    leftovers "$1" | grep -c '^mount\|^process' || true
    for run in "$1"/run.*; do
        cat "$run/owner" 2> /dev/null || echo "no owner file"
        find "$run" -xdev | wc -l
    done
}

# A live run is left alone by the next and by --remove; once killed (SIGKILL: no clean-up of its
# own), the next run or --remove ends and removes it.
for after in "a later run:true" "--remove:--remove"; do
    name=${after%%:*} dir="killed${after##*:}"
    start_waiting_run "$dir" unreaped
    live_before=$(live_run "$WORK/$dir")
    status=0
    fresh "$WORK/$dir" "${after##*:}" > /dev/null || status=$?
    live_after=$(live_run "$WORK/$dir")
    # --remove says it removed nothing (status 1); a later run goes on (its command's status).
    expected_status=0
    if [ "$name" = --remove ]; then expected_status=1; fi
    report "$name leaves a live run alone" \
        "$([ "$(head -1 <<< "$live_before")" -gt 0 ] && [ "$live_after" = "$live_before" ] &&
            [ "$status" = "$expected_status" ] && echo 1)" \
        "     status $status; mounts and processes, owner, files before: ${live_before//$'\n'/ }
     after: ${live_after//$'\n'/ }
$(cat "$WORK/err")"
    kill -KILL "$waiting" 2> /dev/null || true
    status=0
    if [ "$name" = --remove ]; then fresh "$WORK/$dir" --remove || status=$?
    else fresh "$WORK/$dir" true || status=$?; fi
    kill "$parent" 2> /dev/null || true
    left=$(leftovers "$WORK/$dir")
    report "$name ends and removes a killed run" \
        "$([ "$status" = 0 ] && [ -z "$left" ] && [ -c /dev/null ] && echo 1)" \
        "     status $status, left: $left
$(cat "$WORK/err")"
done
report "--remove removes the folder" "$([ ! -e "$WORK/killed--remove" ] && echo 1)" \
    "     $(ls -A "$WORK/killed--remove" 2>&1)"

# --keep: the system stays, with nothing mounted or running in it; a later run leaves it alone,
# and --remove removes it.
fresh "$WORK/kept" --keep -- sh -c 'sleep 600 & exit 0' > /dev/null || true
kept=$(find "$WORK/kept" -maxdepth 1 -name 'run.*')
fresh "$WORK/kept" true > /dev/null || true
left=$(leftovers "$WORK/kept")
report "--keep keeps the system, unmounted, and a later run leaves it" \
    "$([ -n "$kept" ] && [ -x "$kept/root/bin/busybox" ] && [ "$left" = "folder $kept" ] &&
        echo 1)" "     kept: '$kept', left: $left"
status=0
fresh "$WORK/kept" --remove || status=$?
report "--remove removes a kept system" "$([ "$status" = 0 ] && [ ! -e "$WORK/kept" ] && echo 1)" \
    "     status $status, left: $(leftovers "$WORK/kept")"

# Stopped by TERM, as a CI runner stops a job: the run ends its command, removes itself and says
# the status.
start_waiting_run stopped
kill -TERM "$waiting" 2> /dev/null || true
status=0
wait "$waiting" || status=$?
left=$(leftovers "$WORK/stopped")
report "stopped by TERM: status 143, nothing left" \
    "$([ "$status" = 143 ] && grep -qx '\[fresh\] exit status 143' "$WORK/stopped.err" &&
        [ -z "$left" ] && echo 1)" "     status $status, left: $left
$(cat "$WORK/stopped.err")"

# --at: '..' worked out inside the system, and a path that leaves it refused before anything is
# made.
while IFS='|' read -r at expected; do
    rm -f "$WORK/bin/made"
    status=0
    printed=$(fresh "$WORK/at/a/b" --at "$at" -- pwd) || status=$?
    case "$expected" in
        refused) ok=$([ "$status" = 2 ] && [ ! -e "$WORK/bin/made" ] &&
                      [ -z "$(find "$WORK/at" -name escaped 2> /dev/null)" ] && echo 1) || true ;;
        refused-after) ok=$([ "$status" = 2 ] && [ ! -e "$OUTSIDE" ] && echo 1) || true ;;
        *) ok=$([ "$status" = 0 ] && [ "$printed" = "$expected" ] && echo 1) || true ;;
    esac
    report "--at $at: $expected" "${ok:-0}" "     status $status, printed '$printed'
$(cat "$WORK/err")"
    rm -rf --one-file-system "$OUTSIDE"
done <<EOF_
/../../../escaped|refused
/root/../../../escaped|refused
/|refused
/root/./a/../libzelksvc|/root/libzelksvc
/var/run/${OUTSIDE#/run/}|refused-after
EOF_
exit $failed
