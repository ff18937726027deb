/*
 * Builds libselinux's android_platform.c (the platform variant's Android back-end) on glibc.
 *
 * Two of bionic's behaviours that the source takes for granted are supplied here, before the
 * source is included:
 * - bionic's basename() and dirname() leave their argument alone; glibc's POSIX ones (libgen.h)
 *   may write into it, and the source hands them a const path. Ours work on a per-thread copy,
 *   as bionic's work in a per-thread buffer. <libgen.h> is read first, so its include guard
 *   keeps the source's own include from redefining the names.
 * - __system_properties_init() remaps bionic's property areas after setcon(); the host layer's
 *   property store lives in the process and has nothing to remap.
 */
#include <libgen.h>
#include <limits.h>
#include <string.h>

static __thread char basename_copy[PATH_MAX];
static __thread char dirname_copy[PATH_MAX];

static char* copy_path(char* buffer, const char* path) {
    if (path == NULL) return NULL;
    strncpy(buffer, path, PATH_MAX - 1);
    buffer[PATH_MAX - 1] = '\0';
    return buffer;
}

static char* bionic_basename(const char* path) {
    return __xpg_basename(copy_path(basename_copy, path));
}

static char* bionic_dirname(const char* path) {
    return dirname(copy_path(dirname_copy, path));
}

#undef basename
#define basename bionic_basename
#define dirname bionic_dirname

static int __system_properties_init(void) {
    return 0;
}

#include "android/android_platform.c"
