#!/bin/sh
# The library's lines reach Android's own log: zelk-hint (the hint host) sends a hint to
# zelksvc-service with the device liblog (logd_writer) preloaded, and `logcat -d -s
# zelksvc-client` reads the library's lines back from logd, each stamped with the host's pid (logd
# takes it from the socket's credentials, not from the line). A second host, on the stderr liblog
# the build links, shows that the check tells the two transports apart: its lines stay on its
# stderr and never reach logd. Runs in the binder VM with logd started (run-in-vm.sh), busybox
# applets only:
#
#   logd-lines.sh OUT SELINUX_SH
#
# Exits 77 (skipped) outside the VM, where no logd runs.
set -eu
out="${1:?usage: logd-lines.sh OUT SELINUX_SH}"
selinux_sh="${2:?usage: logd-lines.sh OUT SELINUX_SH}"
if [ ! -S /dev/socket/logdw ]; then
    [ -n "${ZELK_BINDER_IN_VM:-}" ] || { echo "no logd here (run it in the binder VM)"; exit 77; }
    echo "FAIL no /dev/socket/logdw: logd is not running"
    exit 1
fi
scratch="${ZELK_BINDER_SCRATCH:-/tmp}/logd-lines"
rm -rf "$scratch"
mkdir -p "$scratch"
service_pid=
# ld.so splits LD_PRELOAD at blanks, which the checkout's path may hold: the device liblog is
# preloaded from a copy in the guest's own /tmp.
preload=$(mktemp -d /tmp/logd-lines.XXXXXX)
trap 'kill $service_pid 2>/dev/null || true; rm -rf "$preload"' EXIT
cp "$out/liblog-device/liblog.so" "$preload/"

# The reference service, in its domain, until it reports its registration (5 s at most).
sh "$selinux_sh" run zelksvc "$out/zelksvc-service" > "$scratch/service.log" 2>&1 &
service_pid=$!
tries=0
until grep -q registered "$scratch/service.log"; do
    tries=$((tries + 1))
    [ $tries -le 500 ] || { echo "FAIL zelksvc-service did not register"; exit 1; }
    sleep 0.01
done

# hint NAME PACKAGE [PRELOAD]: one hint from a host of its own; its pid in NAME.pid, its stderr in
# NAME.err. The host's pid is the shell's: exec keeps it.
hint() {
    sh -c 'echo $$ > "$1.pid"; shift; exec env "$@"' sh "$scratch/$1" \
        ${3:+LD_PRELOAD=$3} "$out/zelk-hint" --no-service --enable \
        "$2/$2:ui/1.0/1234" > "$scratch/$1.out" 2> "$scratch/$1.err"
}
hint logd com.example.logd "$preload/liblog.so"
hint stderr com.example.stderr
sleep 0.1  # the datagrams are logd's to store: a read right after may come before them
"$out/logcat" -d -s zelksvc-client > "$scratch/logcat.txt"

failed=0
# expect WHERE NAME LINE: LINE (a fixed string) is, or is not, where NAME's host put its lines.
#   logd      in logcat's output, from NAME's pid      stderr   in NAME's stderr
#   not-logd  nowhere in logcat's output               not-stderr  not in NAME's stderr
expect() {
    case "$1" in
        logd) grep -E "^[0-9-]+ [0-9:.]+ +$(cat "$scratch/$2.pid") +[0-9]+ " "$scratch/logcat.txt" |
                  grep -qF -- "$3" ;;
        not-logd) ! grep -qF -- "$3" "$scratch/logcat.txt" ;;
        stderr) grep -qF -- "$3" "$scratch/$2.err" ;;
        not-stderr) ! grep -qF -- "$3" "$scratch/$2.err" ;;
    esac && { echo "ok   $1 $2: $3"; return; }
    echo "FAIL $1 $2: $3"
    failed=1
}
start="'activity start' pid:1234, pkg_name"
while IFS='|' read -r where name line; do
    expect "$where" "$name" "$line"
done <<EOF
logd|logd|I zelksvc-client: inside perf_hint_zelk
logd|logd|I zelksvc-client: $start:com.example.logd, proc_name:com.example.logd:ui, ver:1.0
not-stderr|logd|inside perf_hint_zelk
stderr|stderr|$start:com.example.stderr
not-logd|stderr|com.example.stderr
EOF
if [ "$failed" != 0 ]; then
    echo "--- logcat -d -s zelksvc-client"; cat "$scratch/logcat.txt"
    for name in logd stderr; do
        echo "--- $name host (pid $(cat "$scratch/$name.pid")): stdout, stderr"
        cat "$scratch/$name.out" "$scratch/$name.err"
    done
fi
exit $failed
