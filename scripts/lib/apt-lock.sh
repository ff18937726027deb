# shellcheck shell=bash
# apt-get that waits, a bounded time, for the locks of another apt or dpkg: on a new machine,
# unattended-upgrades often holds them while set-up starts.

# Seconds to wait for the locks, at most.
ZELK_APT_LOCK_WAIT="${ZELK_APT_LOCK_WAIT:-600}"

# Prints "PID NAME" of a process that holds one of apt's locks (POSIX locks, as apt and dpkg take
# them, listed in /proc/locks by device and inode), or nothing.
zelk_apt_lock_holder() {
    local status lists archives file ids=() pid
    eval "$(apt-config shell status Dir::State::status/f lists Dir::State::Lists/d \
        archives Dir::Cache::Archives/d)"
    for file in "${status%/*}/lock-frontend" "${status%/*}/lock" "${lists%/}/lock" \
                "${archives%/}/lock"; do
        if [ -e "$file" ]; then ids+=("$(stat -c '%Hd %Ld %i' "$file")"); fi
    done
    [ ${#ids[@]} -gt 0 ] || return 0
    pid=$(printf '%s\n' "${ids[@]}" | awk '
        NR == FNR { held[sprintf("%02x:%02x:%s", $1, $2, $3)] = 1; next }
        $2 != "->" && ($6 in held) { print $5; exit }' - /proc/locks)
    if [ -n "$pid" ]; then echo "$pid $(cat "/proc/$pid/comm" 2>/dev/null)"; fi
}

# apt-get ARG..., through $SUDO when set, once no other process holds apt's locks or
# ZELK_APT_LOCK_WAIT seconds have passed; says on stderr that it waits. apt itself waits the
# rest of that time for the dpkg locks (DPkg::Lock::Timeout); its lists lock, which update
# takes, it does not wait for, hence the wait here.
zelk_apt_get() {
    local deadline=$((SECONDS + ZELK_APT_LOCK_WAIT)) holder left=$ZELK_APT_LOCK_WAIT
    holder=$(zelk_apt_lock_holder)
    if [ -n "$holder" ]; then
        echo "set-up: apt's lock is held by $holder: waiting for it, at most" \
             "$ZELK_APT_LOCK_WAIT s" >&2
        while [ -n "$holder" ] && [ "$SECONDS" -lt "$deadline" ]; do
            sleep 1
            holder=$(zelk_apt_lock_holder)
        done
        # What is left of the bound, counted from the start: a second boundary crossed before
        # any wait must not shorten it.
        left=$((deadline - SECONDS))
        if [ "$left" -lt 1 ]; then left=1; fi
    fi
    ${SUDO:-} apt-get -o "DPkg::Lock::Timeout=$left" "$@"
}
