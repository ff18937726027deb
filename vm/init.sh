#!/bin/busybox sh
# PID 1 of the binder VM (busybox sh, in the initramfs that vm/run.sh builds).
# Loads the modules, makes the guest's root from the host's / (read-only over 9p, under a tmpfs
# overlay, so the guest's writes are thrown away), mounts the shares, runs the command there and
# leaves its exit status in the run folder. A status is written only when the command ran:
# vm/run.sh takes a missing one for a failed boot.
/bin/busybox --install -s /bin
export PATH=/bin

# VM_EXIT_METHOD, VM_GUEST_SHELL, VM_GUEST_PATH and VM_GUEST_BIN_SH, from the architecture's
# settings.
. /vm.conf

end_vm() {
    sync
    if [ "$VM_EXIT_METHOD" = isa-debug-exit ]; then
        # One byte to port 0xf4 ends qemu at once.
        printf '\000' | dd of=/dev/port bs=1 seek=244 count=1 2>/dev/null
    fi
    poweroff -f
}
fail() {
    echo "vm init: $*"
    end_vm
}

mount -t proc proc /proc && mount -t sysfs sysfs /sys && mount -t devtmpfs devtmpfs /dev ||
    fail "cannot mount /proc, /sys and /dev"
# With no audit daemon the kernel prints SELinux denials through printk_ratelimit(): ten at once,
# then none for 5 s. The tests read each denial they cause, so the limit is off.
echo 0 > /proc/sys/kernel/printk_ratelimit
# Android 14's servicemanager logs to /dev/kmsg, whose writers are held to ten lines in 5 s.
echo on > /proc/sys/kernel/printk_devkmsg
# The initramfs has no /dev/console node: take the console from devtmpfs.
exec </dev/console >/dev/console 2>&1
while read -r name params; do
    # shellcheck disable=SC2086 # the parameters are separate words
    insmod "/modules/$name.ko" $params || fail "cannot load module $name"
done < /modules/load

# No network device, but programs may talk over loopback.
ip link set lo up
hostname vm

P9=trans=virtio,version=9p2000.L,msize=262144
mkdir -p /vmrun /lower /rw /newroot
mount -t 9p -o "$P9" vmrun /vmrun || fail "cannot mount the run folder"
# VM_CWD, the caller's folder.
. /vmrun/guest.conf

# cache=loose: the host's files do not change under a test, and lookups get much cheaper.
mount -t 9p -o "$P9,ro,cache=loose" hostroot /lower || fail "cannot mount the host's /"
mount -t tmpfs -o mode=0755 tmpfs /rw && mkdir /rw/upper /rw/work &&
    mount -t overlay -o lowerdir=/lower,upperdir=/rw/upper,workdir=/rw/work overlay /newroot ||
    fail "cannot make the overlay root"
R=/newroot
mount -t proc proc $R/proc && mount -t sysfs sysfs $R/sys && mount -t devtmpfs devtmpfs $R/dev &&
    mkdir -p $R/dev/pts $R/dev/shm && mount -t devpts devpts $R/dev/pts &&
    mount -t tmpfs -o mode=1777 tmpfs $R/dev/shm ||
    fail "cannot mount /proc, /sys and /dev in the new root"

# /tmp starts empty, except that a working folder inside it stays as the host has it.
case "$VM_CWD/" in
    /tmp/*) mkdir /cwd && mount --bind "$R$VM_CWD" /cwd || fail "no folder $VM_CWD" ;;
esac
mount -t tmpfs -o mode=1777 tmpfs $R/tmp || fail "cannot mount /tmp"
if [ -d /cwd ]; then
    mkdir -p "$R$VM_CWD" && mount --move /cwd "$R$VM_CWD" || fail "cannot keep $VM_CWD"
fi

# The writable shares, "TAG PATH" a line, parents before their children.
while read -r tag path; do
    mkdir -p "$R$path" && mount -t 9p -o "$P9" "$tag" "$R$path" || fail "cannot mount share $path"
done < /vmrun/shares

[ -d "$R$VM_CWD" ] || fail "no folder $VM_CWD in the guest"
mkdir -p $R/.vm-init && cp /bin/busybox /vmrun/command.sh $R/.vm-init/ ||
    fail "cannot copy the command into the guest"
# A guest whose host programs cannot run (another architecture) gets busybox's applets in
# VM_GUEST_PATH, which the command's PATH starts with, and busybox as /bin/sh.
if [ -n "$VM_GUEST_PATH" ]; then
    mkdir -p "$R$VM_GUEST_PATH" || fail "cannot make $VM_GUEST_PATH"
    for applet in $(busybox --list); do
        ln -s /.vm-init/busybox "$R$VM_GUEST_PATH/$applet" || fail "cannot link $applet"
    done
fi
if [ "$VM_GUEST_BIN_SH" = 1 ]; then
    rm -f $R/bin/sh && ln -s /.vm-init/busybox $R/bin/sh || fail "cannot replace /bin/sh"
fi

# A clean environment: command.sh sets what the command gets. The shell is given by path,
# since busybox would run its own applet for a bare name.
# shellcheck disable=SC2086 # VM_GUEST_SHELL may be "PROGRAM ARG"
env -i chroot $R $VM_GUEST_SHELL /.vm-init/command.sh </dev/null >/vmrun/stdout 2>/vmrun/stderr
echo $? > /vmrun/status
end_vm
