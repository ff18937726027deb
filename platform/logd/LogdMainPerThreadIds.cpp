// Builds logd's main.cpp with bionic's setuid, setgid and setgroups: they change the calling
// thread's credentials only. glibc's change every thread of the process, so the reinit thread's
// drop to AID_LOGD races main()'s own drop_privs() (which still needs CAP_SETGID) and logd
// aborts in some runs. The raw system calls are per thread, as on bionic. main.cpp's headers come
// first, so that the names below reach only its own lines.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/capability.h>
#include <sys/klog.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <syslog.h>
#include <unistd.h>

#include <memory>

#include <android-base/macros.h>
#include <cutils/android_get_control_file.h>
#include <cutils/properties.h>
#include <cutils/sockets.h>
#include <log/event_tag_map.h>
#include <packagelistparser/packagelistparser.h>
#include <private/android_filesystem_config.h>
#include <private/android_logger.h>
#include <processgroup/sched_policy.h>
#include <utils/threads.h>

// 32-bit ABIs keep the 16-bit calls under the old numbers.
#ifdef SYS_setuid32
#define ZELK_SYS_SETUID SYS_setuid32
#define ZELK_SYS_SETGID SYS_setgid32
#define ZELK_SYS_SETGROUPS SYS_setgroups32
#else
#define ZELK_SYS_SETUID SYS_setuid
#define ZELK_SYS_SETGID SYS_setgid
#define ZELK_SYS_SETGROUPS SYS_setgroups
#endif

namespace {

int threadSetuid(uid_t uid) {
    return static_cast<int>(syscall(ZELK_SYS_SETUID, uid));
}

int threadSetgid(gid_t gid) {
    return static_cast<int>(syscall(ZELK_SYS_SETGID, gid));
}

int threadSetgroups(size_t size, const gid_t* list) {
    return static_cast<int>(syscall(ZELK_SYS_SETGROUPS, size, list));
}

}  // namespace

#define setuid threadSetuid
#define setgid threadSetgid
#define setgroups threadSetgroups
// Found through this unit's own include path: logd's folder of the source tree.
#include <main.cpp>
