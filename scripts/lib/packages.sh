# shellcheck shell=bash
# What set-up asks dpkg about the packages it needs.

# Prints each PACKAGE[:ARCH] (no ARCH: the machine's own) that is not installed for its
# architecture, as PACKAGE:ARCH. A bare name would match an instance of any architecture, so an
# armhf one would pass for the amd64 one; an Architecture: all package serves every one.
missing_packages() {
    local -A installed=()
    local wanted pkg arch native
    native=$(dpkg --print-architecture)
    while read -r pkg; do installed[$pkg]=1; done < <(
        dpkg-query -W -f='${Package}:${Architecture} ${Status}\n' "${@%%:*}" 2>/dev/null |
            sed -n 's/ install ok installed$//p')
    for wanted in "$@"; do
        pkg=${wanted%%:*} arch=${wanted#*:}
        if [ "$arch" = "$wanted" ]; then arch=$native; fi
        if [ -z "${installed[$pkg:$arch]:-}" ] && [ -z "${installed[$pkg:all]:-}" ]; then
            echo "$pkg:$arch"
        fi
    done
}

# Whether apt's lists were brought up to date in this run.
ZELK_APT_LISTS_UPDATED=0

# apt-get update, once a run, through zelk_apt_get (scripts/lib/apt-lock.sh).
update_apt_lists() {
    [ "$ZELK_APT_LISTS_UPDATED" = 0 ] || return 0
    zelk_progress "set-up: updating apt's package lists"
    zelk_apt_get update -qq
    ZELK_APT_LISTS_UPDATED=1
}

# Installs those of PACKAGE[:ARCH]... that are missing, with apt's lists brought up to date
# first: a set-up with nothing to install leaves the lists, and the network, alone.
install_missing_packages() { # PACKAGE[:ARCH]...
    local missing
    missing=$(missing_packages "$@")
    [ -n "$missing" ] || return 0
    update_apt_lists
    zelk_progress "set-up: installing $(wc -w <<< "$missing") packages: ${missing//$'\n'/ }"
    # shellcheck disable=SC2086 # one word a package
    DEBIAN_FRONTEND=noninteractive zelk_apt_get install -y --no-install-recommends $missing
}
