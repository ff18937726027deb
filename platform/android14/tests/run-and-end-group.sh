#!/bin/sh
# Runs PROGRAM in a process group of its own and, once it has exited, ends whatever is left in
# that group. binderUtilsHostTest's commands ("sh -c '... && sleep 100'") outlive the shell the
# suite kills: without this, their sleeps would be left to init, holding the suite's output.
#
#   run-and-end-group.sh PROGRAM [ARG]...
#
# Exit status: PROGRAM's.
set -u
[ $# -gt 0 ] || { echo "usage: run-and-end-group.sh PROGRAM [ARG]..." >&2; exit 2; }
# In the background, a non-interactive shell's child leads no group, so setsid makes its session
# (and group) without forking: its pid names the group.
setsid "$@" &
group=$!
trap 'kill -KILL "-$group" 2>/dev/null; exit 143' TERM INT
status=0
wait "$group" || status=$?
kill -KILL "-$group" 2>/dev/null || true
exit "$status"
