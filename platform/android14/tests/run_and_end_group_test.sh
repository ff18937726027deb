#!/bin/sh
# run-and-end-group.sh on commands that leave a process of their own behind, as
# binderUtilsHostTest's do: the process is ended once the command exits, and the command's
# status is the script's. Prints a line per case; exits 1 when any failed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# Whether process PID is gone (or a zombie, ended) within 2 s.
gone() { # PID
    tries=0
    while [ $tries -lt 20 ]; do
        state=$(sed 's/.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 0
        [ "$state" != Z ] || return 0
        tries=$((tries + 1))
        sleep 0.1
    done
    return 1
}

# Each case: the status expected, and the command, which runs once a sleep has been left behind
# in the background (its pid in $work/left).
while IFS='|' read -r expected command; do
    rm -f "$work/left"
    status=0
    sh "$here/run-and-end-group.sh" sh -c "sleep 100 & echo \$! > $work/left; $command" ||
        status=$?
    left=$(cat "$work/left" 2>/dev/null || echo none)
    if [ "$status" = "$expected" ] && [ "$left" != none ] && gone "$left"; then
        echo "ok   '$command': status $expected, its sleep ended"
    else
        echo "FAIL '$command': status $status (expected $expected), its sleep $left still there"
        kill "$left" 2>/dev/null
        failed=1
    fi
done <<'EOF_'
0|exit 0
3|exit 3
137|kill -KILL $$
EOF_
exit $failed
