// Builds Android 14's ProcessState.cpp for a process with no binder driver.
//
// ProcessState falls back to /dev/binder when /dev/vndbinder is missing, then opens the driver
// node, asks its protocol version, sets the thread limit and oneway spam detection, and maps the
// transaction buffer; off Android it carries on without a driver, but then names none, and
// getService() takes the process for a system one. Here this unit includes every header the
// source includes, then points the source's access() and open() of the driver at a node that
// can be opened and mapped (/dev/zero) and answers its ioctl() requests in process, and only
// then includes the source.
// Local binders need nothing more; IPCThreadState (built as it is, without __ANDROID__) sends
// nothing to the node.

// The source's own tag, set before log/log.h would default it; the source's identical
// definition then stands.
#define LOG_TAG "ProcessState"

#include <binder/ProcessState.h>

#include <android-base/result.h>
#include <android-base/scopeguard.h>
#include <android-base/strings.h>
#include <binder/BpBinder.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/Stability.h>
#include <cutils/atomic.h>
#include <utils/AndroidThreads.h>
#include <utils/Log.h>
#include <utils/String8.h>
#include <utils/Thread.h>

#include "Static.h"
#include "binder_module.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <mutex>

namespace {

// The source checks that the driver node exists before it opens it (else it falls back to
// /dev/binder), and that vndservicemanager is installed (else it logs an error): here the node is
// answered in process, and the in-process registry stands where vndservicemanager would.
int accessInProcess(const char* path, int mode) {
    if (strncmp(path, "/dev/", 5) == 0 || strcmp(path, "/vendor/bin/vndservicemanager") == 0) {
        return 0;
    }
    return ::access(path, mode);
}

// The driver is the one node the source opens read-write; its feature files
// (/dev/binderfs/features/...) are opened read-only and stay absent, as on an older kernel.
int openInProcess(const char* path, int flags, ...) {
    if ((flags & O_ACCMODE) == O_RDWR) return ::open("/dev/zero", flags);
    return ::open(path, flags);
}

}  // namespace

#include "../../binder/BinderIoctlInProcess.h"

#define access accessInProcess
#define open openInProcess
#define ioctl ioctlInProcess
// Found through this unit's own include path: the libs/binder folder of the source tree.
#include <ProcessState.cpp>
