# shellcheck shell=bash
# How much fits in the machine's memory now, for the steps that start several VMs at once.

# Prints how many things of MB megabytes each fit in the memory available now (the kernel's
# MemAvailable: free memory and what it can reclaim at once), at least 1.
zelk_fit_in_memory() { # MB
    local available_kb
    available_kb=$(awk '$1 == "MemAvailable:" { print $2 }' /proc/meminfo)
    local count=$((${available_kb:-0} / 1024 / $1))
    echo $((count < 1 ? 1 : count))
}
