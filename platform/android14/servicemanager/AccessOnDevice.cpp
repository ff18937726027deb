// Builds Android 14's servicemanager Access.cpp with its SELinux checks compiled in.
//
// Access.cpp reads the caller's context (getpidcon) and asks selinux_check_access for each find,
// add and list only under `#ifdef __ANDROID__`; without it every request is allowed. __ANDROID__
// cannot be defined for the platform headers (their bionic-only paths), so this unit first
// includes every header the source includes, with __ANDROID__ undefined (their include guards
// then keep them from being read again), and only then defines it for the source's own lines.

#include "Access.h"

#include <android-base/logging.h>
#include <binder/IPCThreadState.h>
#include <log/log_safetynet.h>
#include <selinux/android.h>
#include <selinux/avc.h>

#ifdef __ANDROID__
#error "__ANDROID__ must not be defined for the platform headers (see above)"
#endif
#define __ANDROID__ 1
#include "Access.cpp"
