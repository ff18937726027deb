// Builds Android 14's ProcessState.cpp as a device runs it on the driver.
//
// ProcessState.cpp ends the process when no binder driver can be opened only under
// `#ifdef __ANDROID__`; off Android it goes on without one, and every lookup then fails quietly.
// A process that SELinux keeps off its binder ends as on a device. As for IPCThreadStateDriver.cpp,
// the headers come first with __ANDROID__ undefined (their include guards then keep them from
// being read again), and only the source's own lines see it.

// The source's own tag, set before log/log.h would default it.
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
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <mutex>

#ifdef __ANDROID__
#error "__ANDROID__ must not be defined for the platform headers (see above)"
#endif
#define __ANDROID__ 1
// Found through this unit's own include path: the libs/binder folder of the source tree.
#include <ProcessState.cpp>
