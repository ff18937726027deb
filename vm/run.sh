#!/usr/bin/env bash
# Runs a command as root in a throwaway VM with the kernel's binder driver: Debian's kernel
# under qemu (TCG), a busybox initramfs, the host's / read-only under a tmpfs overlay.
#
#   vm/run.sh [--arch x86_64|armhf] [--timeout SECONDS] [--cpus N] [--memory MB] [--share DIR]...
#             -- COMMAND [ARG]...
#
# The command runs in the caller's folder (same absolute path) with PATH, HOME=/root and the
# caller's ZELK_* variables. Each --share DIR is writable at the same path and its writes reach
# the host; everything else the guest writes is thrown away. The command's stdout and stderr
# stream to ours, apart, after one line on stderr that says the VM is booting.
#
# Exit status: the command's own (0-255); 124 when it outlived the time bound; 125 when the VM
# ended without reporting one (kernel panic, failed init, qemu failure). For those two a line
# on stderr names what happened and the console log kept under build/vm/logs.
#
# For tests of this script: VM_TEST_RDINIT replaces the initramfs's /init on the kernel
# command line.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ME=vm/run.sh
# shellcheck source=scripts/lib/progress.sh
source "$ROOT/scripts/lib/progress.sh"

usage() {
    echo "usage: $ME [--arch x86_64|armhf] [--timeout SECONDS] [--cpus N] [--memory MB]" \
         "[--share DIR]... -- COMMAND [ARG]..." >&2
    exit 2
}
die() {
    echo "$ME: $*" >&2
    exit 2
}
is_count() { [[ "$1" =~ ^[1-9][0-9]*$ ]]; }

ARCH=x86_64 TIMEOUT=300 CPUS="" MEMORY=1024
SHARES=()
while [ $# -gt 0 ]; do
    case "$1" in
        --arch) ARCH="${2:-}"; shift 2 || usage ;;
        --timeout) TIMEOUT="${2:-}"; shift 2 || usage ;;
        --cpus) CPUS="${2:-}"; shift 2 || usage ;;
        --memory) MEMORY="${2:-}"; shift 2 || usage ;;
        --share)
            [ -d "${2:-}" ] || die "--share needs an existing folder: '${2:-}'"
            SHARES+=("$(cd "$2" && pwd -P)")
            shift 2 ;;
        --) shift; break ;;
        *) usage ;;
    esac
done
[ $# -gt 0 ] || usage
[[ "$ARCH" =~ ^[a-z0-9_]+$ ]] && [ -f "$ROOT/vm/arch/$ARCH.sh" ] ||
    die "unknown architecture '$ARCH'"
# shellcheck source=vm/arch/x86_64.sh
source "$ROOT/vm/arch/$ARCH.sh"
# What an architecture leaves unset: two CPUs, the caller's PATH as it is, the host's /bin/sh.
CPUS="${CPUS:-${VM_DEFAULT_CPUS:-2}}"
VM_GUEST_PATH="${VM_GUEST_PATH:-}" VM_GUEST_BIN_SH="${VM_GUEST_BIN_SH:-0}"
for value in "$TIMEOUT" "$CPUS" "$MEMORY"; do
    is_count "$value" || die "'$value' is not a positive whole number"
done

CACHE="$ROOT/build/.cache/vm/$ARCH"
KERNEL_DIR="$CACHE/kernel"
LOG_DIR="$ROOT/build/vm/logs"
CWD="$(pwd -P)"
for path in "$CWD" "${SHARES[@]}"; do
    [[ "$path" != *$'\n'* ]] || die "a folder name with a line break cannot be passed in"
done

# Single-quotes a word for sh.
quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

# Prints the initramfs, building it when its inputs changed: busybox, the guest's init, the
# modules with their order and parameters, the architecture's settings and this function.
initramfs() {
    local busybox key out tmp name
    busybox="$(vm_busybox)"
    key=$({ declare -f initramfs; cat "$ROOT/vm/init.sh" "$ROOT/vm/arch/$ARCH.sh" "$busybox" \
            "$KERNEL_DIR/modules.order" "$KERNEL_DIR"/modules/*.ko; } | sha256sum | cut -c1-16)
    out="$CACHE/initramfs-$key.cpio.gz"
    if [ -f "$out" ]; then echo "$out"; return; fi

    tmp=$(mktemp -d "$CACHE/.initramfs.XXXXXX")
    mkdir -p "$tmp"/root/{bin,dev,proc,sys,modules}
    cp "$busybox" "$tmp/root/bin/busybox"
    install -m 755 "$ROOT/vm/init.sh" "$tmp/root/init"
    printf 'VM_EXIT_METHOD=%s\nVM_GUEST_SHELL=%s\nVM_GUEST_PATH=%s\nVM_GUEST_BIN_SH=%s\n' \
        "$(quote "$VM_EXIT_METHOD")" "$(quote "$VM_GUEST_SHELL")" "$(quote "$VM_GUEST_PATH")" \
        "$(quote "$VM_GUEST_BIN_SH")" > "$tmp/root/vm.conf"
    while read -r name; do
        cp "$KERNEL_DIR/modules/$name.ko" "$tmp/root/modules/"
        echo "$name ${VM_MODULE_PARAMS[$name]:-}" >> "$tmp/root/modules/load"
    done < "$KERNEL_DIR/modules.order"
    (cd "$tmp/root" && find . | LC_ALL=C sort | cpio -o -H newc -R 0:0 --quiet) |
        gzip -9 > "$tmp/initramfs.cpio.gz"
    # Renamed into place whole, so that VMs started at the same time never read half of it.
    mv -f "$tmp/initramfs.cpio.gz" "$out"
    rm -rf "$tmp"
    find "$CACHE" -maxdepth 1 -name 'initramfs-*.cpio.gz' ! -path "$out" -delete
    echo "$out"
}

if [ ! -f "$KERNEL_DIR/package" ]; then
    if ! bash "$ROOT/vm/fetch.sh" --arch "$ARCH"; then
        echo "$ME: no kernel for $ARCH: vm/fetch.sh failed" >&2
        exit 125
    fi
fi
INITRD=$(initramfs)

# The run folder, shared writable with the guest: the command, its output and its status.
RUN=$(mktemp -d "${TMPDIR:-/tmp}/vm-run.XXXXXX")
QEMU_PID="" TIMER_PID="" TAIL_PIDS=()
stop() { # PID: TERM, then KILL if it lingers
    local pid="$1" i
    kill -TERM "$pid" 2>/dev/null || return 0
    for i in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
cleanup() {
    local pid
    for pid in "$QEMU_PID" "$TIMER_PID" "${TAIL_PIDS[@]}"; do
        if [ -n "$pid" ]; then stop "$pid"; fi
    done
    rm -rf "$RUN"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The command, as the guest's shell runs it.
guest_path="${VM_GUEST_PATH:+$VM_GUEST_PATH:}$PATH"
for dir in /usr/local/sbin /usr/sbin /sbin; do
    [[ ":$guest_path:" == *":$dir:"* ]] || guest_path="$guest_path:$dir"
done
{
    echo "cd $(quote "$CWD") || exit 127"
    echo "export PATH=$(quote "$guest_path") HOME=/root USER=root LOGNAME=root"
    while IFS= read -r name; do
        echo "export $name=$(quote "${!name}")"
    done < <(compgen -e | grep '^ZELK_[A-Za-z0-9_]*$' || true)
    printf 'exec'
    for word in "$@"; do printf ' %s' "$(quote "$word")"; done
    echo
} > "$RUN/command.sh"
echo "VM_CWD=$(quote "$CWD")" > "$RUN/guest.conf"
: > "$RUN/stdout"
: > "$RUN/stderr"

# cryptomgr.notests: the crypto self-tests take 0.7 s of the boot under TCG.
# panic=-1: a panic resets at once, and -no-reboot makes that the end of qemu.
# security=selinux: SELinux in place of the kernel's default AppArmor; it checks nothing until a
# command loads a policy (vm/selinux.sh).
# log_buf_len: the tests read the kernel's log back from a mark of their own, and a run of refused
# calls fills the default 128 KiB buffer past it.
vm_qemu_command "$KERNEL_DIR/$VM_KERNEL_FILE" "$INITRD" \
    "quiet cryptomgr.notests panic=-1 security=selinux log_buf_len=4M rdinit=${VM_TEST_RDINIT:-/init}" \
    "$CPUS" "$MEMORY"
QEMU_CMD+=(-nodefaults -nic none -display none -no-reboot -serial "file:$RUN/console.log")
add_9p() { # TAG HOST_DIR [OPTIONS]; commas in qemu option values are doubled
    QEMU_CMD+=(-fsdev "local,id=$1,path=${2//,/,,},security_model=none,multidevs=remap${3:-}"
               -device "$VM_9P_DEVICE,fsdev=$1,mount_tag=$1")
}
add_9p hostroot / ,readonly=on
add_9p vmrun "$RUN"
: > "$RUN/shares"
i=0
while IFS= read -r share; do
    add_9p "share$i" "$share"
    echo "share$i $share" >> "$RUN/shares"
    i=$((i + 1))
done < <(if [ ${#SHARES[@]} -gt 0 ]; then printf '%s\n' "${SHARES[@]}" | LC_ALL=C sort -u; fi)

cpus="$CPUS CPUs"
if [ "$CPUS" = 1 ]; then cpus="1 CPU"; fi
zelk_progress "booting the $ARCH VM ($(cut -d' ' -f1 "$KERNEL_DIR/package"), $cpus, TCG) for: $*"
# qemu gets TERM when run.sh dies, even of a KILL that no trap sees.
setpriv --pdeathsig TERM -- "${QEMU_CMD[@]}" </dev/null >"$RUN/qemu.log" 2>&1 &
QEMU_PID=$!
# The output files are written over 9p as the command runs; tail ends once qemu has.
tail -c +1 -s 0.1 --pid="$QEMU_PID" -f "$RUN/stdout" &
TAIL_PIDS+=($!)
tail -c +1 -s 0.1 --pid="$QEMU_PID" -f "$RUN/stderr" >&2 &
TAIL_PIDS+=($!)
setpriv --pdeathsig TERM -- sleep "$TIMEOUT" &
TIMER_PID=$!

ended="" qemu_status=0
wait -n -p ended "$QEMU_PID" "$TIMER_PID" || qemu_status=$?
timed_out=0
if [ "$ended" = "$QEMU_PID" ]; then
    QEMU_PID=""
else
    timed_out=1
fi
for pid in "$QEMU_PID" "$TIMER_PID"; do stop "$pid"; done
QEMU_PID="" TIMER_PID=""
wait "${TAIL_PIDS[@]}" 2>/dev/null || true
TAIL_PIDS=()

status=$(cat "$RUN/status" 2>/dev/null || true)
if [ $timed_out = 0 ] && [[ "$status" =~ ^[0-9]+$ ]] && [ "$status" -le 255 ]; then
    exit "$status"
fi

# No status: keep the console log (and qemu's own messages) and say what happened.
mkdir -p "$LOG_DIR"
log="$LOG_DIR/console-$(date +%Y%m%d-%H%M%S)-$$.log"
cat "$RUN/console.log" > "$log" 2>/dev/null || true
if [ -s "$RUN/qemu.log" ]; then { echo "--- qemu:"; cat "$RUN/qemu.log"; } >> "$log"; fi
ls -1t "$LOG_DIR"/console-*.log | tail -n +21 | xargs -r -d '\n' rm -f --
if [ $timed_out = 0 ]; then
    reason=$(sed -n -e 's/.*\(Kernel panic - not syncing: .*\)/\1/p' \
                    -e 's/^vm init: \(.*\)/guest init failed: \1/p' "$RUN/console.log" 2>/dev/null |
             tr -d '\r' | head -1)
    if [ -z "$reason" ] && [ "$qemu_status" -ne 1 ] && [ -s "$RUN/qemu.log" ]; then
        reason="qemu failed (status $qemu_status): $(head -1 "$RUN/qemu.log")"
    fi
    echo "$ME: the VM ended without reporting a status (${reason:-no reason on the console});" \
         "console log: ${log#"$ROOT"/}" >&2
    exit 125
fi
echo "$ME: timed out after $TIMEOUT s; console log: ${log#"$ROOT"/}" >&2
exit 124
