#!/usr/bin/env bash
# shellcheck disable=SC2154 # NAME_PID and NAME_STATUS are set through printf -v
# Boots a few VMs through vm/run.sh, all at once where the memory allows, and checks what callers
# rely on: exit statuses (full 8 bits), stdout and stderr kept apart and streamed, the working
# folder, the environment, --share writes reaching the host and other writes not, the binder
# devices, the time bound, interruption, and a boot that never reaches the command.
# Prints a line per check; exits 1 when any failed.
#
#   tests/vm/vm_runner_test.sh [--arch x86_64|armhf]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
ARCH=x86_64
if [ "${1:-}" = --arch ]; then ARCH="${2:?usage: vm_runner_test.sh [--arch ARCH]}"; fi
# The guest's machine name and pointer size, the compiler of the probe, and qemu's name as ps shows it (the first
# 15 characters).
case "$ARCH" in
    x86_64) MACHINE=x86_64 POINTER=8 PROBE_CC=(cc) QEMU=qemu-system-x8 ;;
    armhf) MACHINE=armv7l POINTER=4 PROBE_CC=(arm-linux-gnueabihf-gcc -static) QEMU=qemu-system-ar ;;
    *) echo "vm_runner_test.sh: unknown architecture '$ARCH'" >&2; exit 2 ;;
esac
RUN=("$ROOT/vm/run.sh" --arch "$ARCH")
# shellcheck source=scripts/lib/memory.sh
source "$ROOT/scripts/lib/memory.sh"
# VMs at once: each takes its 1 GiB and qemu's own share, of the memory available now.
AT_ONCE=$(zelk_fit_in_memory 1280)

WORK=$(mktemp -d /tmp/vm-runner-test.XXXXXX)
mkdir "$WORK/cwd" "$WORK/share" "$WORK/tmp"
# run.sh makes its run folders here, so that leftovers show.
export TMPDIR="$WORK/tmp"
STARTED=()
cleanup() {
    local pid
    for pid in "${STARTED[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

failed=0
check() { # NAME EXPECTED ACTUAL
    if [ "$2" = "$3" ]; then
        echo "ok   $1"
    else
        printf 'FAIL %s\n     expected: %q\n     actual:   %q\n' "$1" "$2" "$3"
        failed=1
    fi
}
yes_no() { if "$@"; then echo yes; else echo no; fi; }
# Polls COMMAND every 0.1 s until it succeeds, for at most SECONDS.
wait_until() { # SECONDS COMMAND...
    local i limit=$(($1 * 10))
    shift
    for ((i = 0; i < limit; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}
children() { ps -o pid= --ppid "$1" | tr -s ' \n' ' ' || true; }
has_qemu_child() { ps -o comm= --ppid "$1" | grep -q "^$QEMU"; }
count_qemu() { # PID...
    if [ $# -gt 0 ]; then ps -o comm= -p "$(echo "$@" | tr ' ' ,)" | grep -c "^$QEMU" || true
    else echo 0; fi
}
alive() { # PID...: prints those still running
    local pid
    for pid in "$@"; do if kill -0 "$pid" 2>/dev/null; then echo "$pid"; fi; done
}
# "yes" when run.sh's stderr in FILE has MESSAGE and names a console log that exists. The log
# is removed: logs of failures made on purpose would only hide real ones.
kept_log() { # FILE MESSAGE
    local log
    log=$(sed -n "s|.*$2.*; console log: \(build/vm/logs/[^ ]*\)\$|\1|p" "$1")
    if [ -n "$log" ] && [ -f "$ROOT/$log" ]; then
        rm -f "$ROOT/$log"
        echo yes
    else
        echo no
    fi
}
# Starts a command in the background, once fewer than AT_ONCE of those started still run: NAME,
# the folder to run it in, then the command line. Sets NAME_PID (the pid of the command itself);
# its output goes to $WORK/NAME.{out,err}.
start() {
    local name="$1" dir="$2"
    shift 2
    while [ "$(alive "${STARTED[@]}" | wc -l)" -ge "$AT_ONCE" ]; do sleep 0.2; done
    (cd "$dir" && exec "$@") >"$WORK/$name.out" 2>"$WORK/$name.err" &
    STARTED+=($!)
    printf -v "${name}_PID" %s $!
}
finish() { # NAME: waits for it and sets NAME_STATUS
    local pid_var="${1}_PID" status=0
    wait "${!pid_var}" || status=$?
    printf -v "${1}_STATUS" %s $status
}

# A tiny BINDER_VERSION probe, built on the host and run in the guest.
cat > "$WORK/binder_version.c" <<'EOF'
#include <fcntl.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <linux/android/binder.h>
int main(int argc, char **argv) {
    int failed = 0;
    printf("pointer %u\n", (unsigned)sizeof(void *));
    for (int i = 1; i < argc; i++) {
        struct binder_version version = {0};
        int fd = open(argv[i], O_RDWR | O_CLOEXEC);
        if (fd < 0 || ioctl(fd, BINDER_VERSION, &version) < 0) {
            perror(argv[i]);
            failed = 1;
            continue;
        }
        printf("%s %d\n", argv[i], version.protocol_version);
    }
    return failed;
}
EOF
"${PROBE_CC[@]}" -O2 -o "$WORK/share/binder_version" "$WORK/binder_version.c"

cat > "$WORK/share/guest.sh" <<'EOF'
echo to-stdout
echo to-stderr >&2
report() { echo "$1=$2" >> "$ZELK_WORK/share/report"; }
report pwd "$(pwd)"
report home "$HOME"
report machine "$(uname -m)"
report zelk "$ZELK_VM_TEST"
report other "${OTHER_VM_TEST-unset}"
report binder "$("$ZELK_WORK/share/binder_version" /dev/binder /dev/vndbinder /dev/hwbinder 2>&1 |
                 tr '\n' ' ')"
touch "$ZELK_WORK/cwd/written-in-guest"
exit 201
EOF

# Five VMs, at once when the memory holds them: each boot costs seconds. Those that end by
# themselves start first, so that a start waiting for a free slot never waits for one that
# only the checks below end.
export ZELK_WORK="$WORK" ZELK_VM_TEST="a 'b' \$c" OTHER_VM_TEST=1
echo "--- booting 5 VMs, at most $AT_ONCE at once"
start main "$WORK/cwd" "${RUN[@]}" --timeout 120 --share "$WORK/share" -- sh "$WORK/share/guest.sh"
start args "$ROOT" "${RUN[@]}" --timeout 120 -- sh -c 'pwd; printf "%s|" "$@"' sh 'a b' "it's" '$HOME' ''
start badinit "$ROOT" env VM_TEST_RDINIT=/no-such-init "${RUN[@]}" --timeout 120 -- true
start timeout "$ROOT" "${RUN[@]}" --timeout 4 -- sleep 600
# The time bound: run.sh ends its VM and everything else it started.
wait_until 30 has_qemu_child "$timeout_PID" || true
timeout_children=$(children "$timeout_PID")
# shellcheck disable=SC2086
check "timeout: qemu was among run.sh's children" 1 "$(count_qemu $timeout_children)"
start interrupted "$ROOT" "${RUN[@]}" --timeout 120 -- sh -c 'echo started; exec sleep 600'
finish timeout
check "timeout: status 124" 124 "$timeout_STATUS"
check "timeout: says so on stderr, with a kept console log" yes \
    "$(kept_log "$WORK/timeout.err" 'timed out after 4 s')"
# shellcheck disable=SC2086
check "timeout: nothing left running" "" "$(alive $timeout_children)"

# The first line arrives while the command still runs; TERM then ends the VM.
check "interrupted: stdout streams while the command runs" yes \
    "$(yes_no wait_until 120 grep -q started "$WORK/interrupted.out")"
interrupted_children=$(children "$interrupted_PID")
# shellcheck disable=SC2086
check "interrupted: qemu was among run.sh's children" 1 "$(count_qemu $interrupted_children)"
kill -TERM "$interrupted_PID"
finish interrupted
check "interrupted: status 143" 143 "$interrupted_STATUS"
# shellcheck disable=SC2086
check "interrupted: nothing left running" "" "$(alive $interrupted_children)"

finish main
report() { sed -n "s/^$1=//p" "$WORK/share/report" 2>/dev/null; }
check "status 201 comes back whole" 201 "$main_STATUS"
check "stdout holds only stdout" to-stdout "$(cat "$WORK/main.out")"
check "stderr starts with the boot line" "--- booting the $ARCH VM (linux-image-" \
    "$(head -n 1 "$WORK/main.err" | grep -o "^--- booting the $ARCH VM (linux-image-")"
check "stderr holds only stderr after it" to-stderr "$(tail -n +2 "$WORK/main.err")"
check "working folder is the caller's" "$WORK/cwd" "$(report pwd)"
check "HOME is /root" /root "$(report home)"
check "the guest is $MACHINE" "$MACHINE" "$(report machine)"
check "ZELK_* passes through" "$ZELK_VM_TEST" "$(report zelk)"
check "other variables stay out" unset "$(report other)"
check "binder devices report protocol 8 to $POINTER-byte pointers" \
    "pointer $POINTER /dev/binder 8 /dev/vndbinder 8 /dev/hwbinder 8 " "$(report binder)"
check "writes outside --share are thrown away" no "$(yes_no test -e "$WORK/cwd/written-in-guest")"

finish args
check "status 0 comes back" 0 "$args_STATUS"
check "arguments arrive as given, in the caller's folder" "$ROOT"$'\n'"a b|it's|\$HOME||" \
    "$(cat "$WORK/args.out")"

finish badinit
check "failed boot: status 125" 125 "$badinit_STATUS"
check "failed boot: stderr names the panic and a kept console log" yes \
    "$(kept_log "$WORK/badinit.err" 'Kernel panic')"

check "no run folder left behind" "" "$(ls -A "$WORK/tmp")"
exit $failed
