/*
 * A stand-in for Android's libpackagelistparser (system/core), which Debian does not package and
 * libselinux's platform variant links: the reader of the installed apps' list
 * (/data/system/packages.list) that android_platform.c's app labelling looks packages up in.
 * servicemanager's checks use none of it. See packagelistparser.c.
 */
#pragma once

#include <stdbool.h>
#include <sys/types.h>

/* One installed package, as the list describes it. */
typedef struct pkg_info {
    char* name;
    uid_t uid;
    bool debuggable;
    char* data_dir;
    char* seinfo;
    void* private_data; /* the caller's own link */
} pkg_info;

/* Called once per package; returning false stops the parse. The callee owns `info`. */
typedef bool (*pfn_on_package)(pkg_info* info, void* userdata);

/* Parses the package list, calling `callback` per package. False when it cannot be read. */
bool packagelist_parse(pfn_on_package callback, void* userdata);

/* Frees a package that a callback was handed. */
void packagelist_free(pkg_info* info);
