// Force-included into every source of logd, logcat and the device liblog built here.
//
// These sources were written for bionic and libc++, whose headers declare a few names and pull
// in a few headers that glibc's and libstdc++'s do not. Each line below supplies one of them.
#pragma once

// bionic declares TEMP_FAILURE_RETRY and the GNU extensions in C too; glibc, only with this.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif

#include <grp.h>
#include <limits.h>
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <sys/cdefs.h>
#include <unistd.h>

#ifdef __cplusplus
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>
#endif

// bionic's <sys/cdefs.h>.
#ifndef __unused
#define __unused __attribute__((__unused__))
#endif
#ifndef __printflike
#define __printflike(x, y) __attribute__((__format__(printf, x, y)))
#endif
#ifndef __packed
#define __packed __attribute__((__packed__))
#endif

// bionic's <limits.h>: PAGE_SIZE (4096 on every Android ABI) and SSIZE_MAX, which glibc gives
// only to POSIX-only builds.
#ifndef PAGE_SIZE
#define PAGE_SIZE 4096
#endif
#ifndef SSIZE_MAX
#define SSIZE_MAX LONG_MAX
#endif

#ifdef __cplusplus
extern "C" {
#endif
// bionic's strlcpy and strlcat (glibc 2.36 has neither): libcutils' own strlcpy.c and
// BionicStrlcat.c here.
size_t strlcpy(char* dst, const char* src, size_t size);
size_t strlcat(char* dst, const char* src, size_t size);
#ifdef __cplusplus
}
#endif
