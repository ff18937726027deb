#!/bin/sh
# SELinux in the binder VM, as root in the guest (busybox applets only). vm/run.sh boots the
# kernel with SELinux on and no policy: nothing is checked until a policy is loaded.
#
#   sh vm/selinux.sh enforce DIR     loads DIR/sepolicy, lays DIR/root/ over /, labels the device
#                                    nodes of DIR/dev_contexts ("NODE CONTEXT" lines), enforces
#   sh vm/selinux.sh load POLICY     loads another policy in its place (takes effect at once)
#   sh vm/selinux.sh run DOMAIN PROGRAM [ARG]...
#                                    runs PROGRAM in u:r:DOMAIN:s0
#
# DIR is what tests/binder/sepolicy/build-policy.sh writes (BUILD/selinux in a driver build).
set -eu
fs=/sys/fs/selinux
die() { echo "vm/selinux.sh: $*" >&2; exit 1; }

load() {
    [ -d $fs ] || die "no $fs: the kernel was booted without SELinux"
    [ -e $fs/load ] || mount -t selinuxfs selinuxfs $fs || die "cannot mount selinuxfs"
    cat "$1" > $fs/load || die "the kernel refused the policy $1"
}

# A node relabelled: a twin in a tmpfs mounted with the label, bound over the original (devtmpfs
# keeps no labels of its own here).
label_node() { # NODE CONTEXT
    [ -e "$1" ] || return 0
    dir="/dev/.selinux$(echo "$1" | tr / _)"
    mkdir -p "$dir"
    mount -t tmpfs -o "mode=0755,context=$2" tmpfs "$dir"
    numbers=$(stat -c '%t %T' "$1")
    # The mode ueventd.rc gives Android's binder nodes (0666 root root): the policy decides.
    mknod -m 0666 "$dir/node" c $((0x${numbers% *})) $((0x${numbers#* }))
    mount --bind "$dir/node" "$1"
}

case "${1:-}" in
    enforce)
        dir="${2:?usage: selinux.sh enforce DIR}"
        load "$dir/sepolicy"
        if [ -d "$dir/root" ]; then cp -R "$dir/root/." /; fi
        # Debian's libselinux counts SELinux as on only with a config file; without it, the
        # host's mount drops the context= option below.
        mkdir -p /etc/selinux
        printf 'SELINUX=enforcing\nSELINUXTYPE=default\n' > /etc/selinux/config
        if [ -f "$dir/dev_contexts" ]; then
            while read -r node context; do
                case "$node" in ''|'#'*) continue ;; esac
                label_node "$node" "$context"
            done < "$dir/dev_contexts"
        fi
        echo 1 > $fs/enforce
        ;;
    load)
        load "${2:?usage: selinux.sh load POLICY}"
        ;;
    run)
        domain="${2:?usage: selinux.sh run DOMAIN PROGRAM [ARG]...}"
        shift 2
        # The shell's own exec context: the exec below enters the domain.
        printf 'u:r:%s:s0' "$domain" > /proc/self/attr/exec ||
            die "cannot run in $domain"
        exec "$@"
        ;;
    *)
        echo "usage: selinux.sh enforce DIR | load POLICY | run DOMAIN PROGRAM [ARG]..." >&2
        exit 2
        ;;
esac
