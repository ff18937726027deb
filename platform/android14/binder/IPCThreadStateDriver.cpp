// Builds Android 14's IPCThreadState.cpp with its driver calls compiled in.
//
// IPCThreadState.cpp only makes its BINDER_WRITE_READ, BINDER_THREAD_EXIT and freeze ioctls
// under `#if defined(__ANDROID__)`; without them every transaction fails. __ANDROID__ cannot be
// defined for the whole library: the platform headers change on it (bionic-only calls, class
// layouts) against libutils and libbase as built here for Linux. So this unit first includes every
// header the source includes, with __ANDROID__ undefined (their include guards then keep them
// from being read again), and only then defines it for the source's own lines.

// The source's own tag, set before log/log.h would default it; the source's identical
// definition then stands.
#define LOG_TAG "IPCThreadState"

#include <binder/IPCThreadState.h>

#include <binder/Binder.h>
#include <binder/BpBinder.h>
#include <binder/TextOutput.h>

#include <android-base/macros.h>
#include <cutils/sched_policy.h>
#include <utils/CallStack.h>
#include <utils/Log.h>
#include <utils/SystemClock.h>

#include <atomic>
#include <errno.h>
#include <inttypes.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "binder_module.h"

#ifdef __ANDROID__
#error "__ANDROID__ must not be defined for the platform headers (see above)"
#endif
#define __ANDROID__ 1
// Found through this unit's own include path: the libs/binder folder of the source tree.
#include <IPCThreadState.cpp>
