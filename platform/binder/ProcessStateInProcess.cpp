// Builds Android 10's ProcessState.cpp for a process with no binder driver.
//
// ProcessState's constructor opens the driver node, asks its protocol version, sets the thread
// limit and maps the transaction buffer; it ends the process when any of that fails. Here there
// is no driver: this unit includes every header the source includes, then points the source's
// open() at a node that can be opened and mapped (/dev/zero) and answers its ioctl() requests in
// process, and only then includes the source. Local binders need nothing more; IPCThreadState
// (built as it is, without __ANDROID__) sends nothing to the node.

// The source's own tag, set before log/log.h would default it; the source's identical
// definition then stands.
#define LOG_TAG "ProcessState"

#include <binder/ProcessState.h>

#include <binder/BpBinder.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <cutils/atomic.h>
#include <utils/Log.h>
#include <utils/String8.h>
#include <utils/threads.h>

#include <private/binder/binder_module.h>
#include <private/binder/Static.h>

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Any driver name opens the same mappable node; the name stays ProcessState's own.
int openInProcess(const char* /*driver*/, int flags) {
    return ::open("/dev/zero", flags);
}

}  // namespace

#include "BinderIoctlInProcess.h"

#define open openInProcess
#define ioctl ioctlInProcess
// Found through this unit's own include path: the libs/binder folder of the source tree.
#include <ProcessState.cpp>
