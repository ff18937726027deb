# shellcheck shell=bash
# Progress lines for the long steps (set-up, fetches, builds, VM boots), so that a user can tell
# work from a hang. They go to stderr, or to the descriptor ZELK_PROGRESS_FD names: a caller that
# sends a step's own output to a log keeps its terminal there (scripts/demo.sh).

ZELK_PROGRESS_FD="${ZELK_PROGRESS_FD:-2}"

# Prints one progress line.
zelk_progress() {
    echo "--- $*" >&"$ZELK_PROGRESS_FD"
}

# Copies a build's output from stdin to FILE and condenses its progress ("[ 42%]" from make,
# "[12/345]" from ninja) to one line for LABEL: updated in place on a terminal, and a line per
# tenth otherwise, so that a CI log gets ten lines at most.
zelk_build_progress() { # LABEL FILE
    local label="$1" file="$2" line percent shown=-1 terminal=0
    if [ -t "$ZELK_PROGRESS_FD" ]; then terminal=1; fi
    while IFS= read -r line; do
        printf '%s\n' "$line"
        if [[ "$line" =~ ^\[\ *([0-9]+)%\] ]]; then
            percent=${BASH_REMATCH[1]}
        elif [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            percent=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
        else
            continue
        fi
        if [ $terminal = 1 ]; then
            [ "$percent" -gt "$shown" ] || continue
            printf '\r--- %s: %3d%%' "$label" "$percent" >&"$ZELK_PROGRESS_FD"
            shown=$percent
        elif [ $((percent / 10)) -gt $((shown / 10)) ]; then
            shown=$percent
            zelk_progress "$label: $percent%"
        fi
    done > "$file"
    if [ $terminal = 1 ] && [ "$shown" -ge 0 ]; then echo >&"$ZELK_PROGRESS_FD"; fi
}
