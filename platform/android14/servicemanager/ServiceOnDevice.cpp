// Builds Android 14's cmds/service/service.cpp as a device builds it.
//
// Off Android, service.cpp is the host tool: it replaces the default service manager with an
// RPC delegate to a device over adb, where this build has the kernel's driver and
// vndservicemanager. Its one `#ifndef __ANDROID__` is in main(); __ANDROID__ cannot be defined
// for the platform headers, which change on it. So this unit first includes every header the
// source includes (their include guards then keep them from being read again), and only then
// defines it for the source's own lines.

#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <binder/TextOutput.h>
#include <cutils/ashmem.h>

#include <fcntl.h>
#include <getopt.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __ANDROID__
#error "__ANDROID__ must not be defined for the platform headers (see above)"
#endif
#define __ANDROID__ 1
// Found through this unit's own include path: the cmds/service folder of the source tree.
#include <service.cpp>
