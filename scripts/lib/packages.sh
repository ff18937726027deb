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
