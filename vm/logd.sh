#!/bin/sh
# Starts Android 10's logd (platform/logd) in the binder VM as init starts it from logd.rc
# (init-service): its three sockets made first and handed over, then uid and gid logd, the groups
# logd system package_info readproc, the capabilities SETGID SYSLOG AUDIT_CONTROL, and the domain
# logd. The kernel and audit readers stay off (ro.logd.kernel, ro.logd.auditd): with them logd
# would take the VM's SELinux denials away from the kernel log, where the suite reads them.
#
#   sh vm/logd.sh OUT      OUT: a build's out/ folder, with logd and init-service
#
# The script becomes logd (exec), so $! of a run in the background is logd's pid. As root in the
# guest, busybox applets only.
set -eu
out="${1:?usage: logd.sh OUT}"
[ -x "$out/logd" ] || { echo "vm/logd.sh: no $out/logd" >&2; exit 2; }
selinux_sh="$(cd "$(dirname "$0")" && pwd -P)/selinux.sh"
# Android's ids (private/android_filesystem_config.h): logd, system, package_info, readproc.
logd=1036 system=1000 package_info=1032 readproc=3009
# logd runs as its own uid, and the checkout may sit in a folder that only root may enter (/root,
# as in CI): each folder above the build is made searchable in the guest, as /system/bin is on a
# device. The guest's overlay takes the change; the host's folders stay as they are.
searchable() {
    case "$(stat -c %A "$1")" in
        *x) ;;
        *) chmod o+x "$1" ;;
    esac
}
dir="$out"
while [ "$dir" != / ]; do
    searchable "$dir"
    dir=$(dirname "$dir")
done
searchable "$(dirname "$selinux_sh")"
export ZELK_PROPERTY_FILE=/tmp/logd.prop
printf 'ro.logd.kernel=false\nro.logd.auditd=false\n' > "$ZELK_PROPERTY_FILE"
exec "$out/init-service" \
    --socket "logd:stream:0666:$logd:$logd" \
    --socket "logdr:seqpacket:0666:$logd:$logd" \
    --socket "logdw:dgram+passcred:0222:$logd:$logd" \
    --user $logd --groups $logd,$system,$package_info,$readproc \
    --capabilities cap_setgid,cap_syslog,cap_audit_control -- \
    sh "$selinux_sh" run logd "$out/logd"
