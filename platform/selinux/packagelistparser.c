/*
 * The stand-in libpackagelistparser (include/packagelistparser/packagelistparser.h): there is no
 * package manager and so no package list here, which is what packagelist_parse() reports.
 * libselinux then logs "Could NOT parse package list" and labels an app's files by its uid's
 * seinfo alone, as a device does before the list is written.
 */
#include <packagelistparser/packagelistparser.h>

#include <stdlib.h>

bool packagelist_parse(pfn_on_package callback, void* userdata) {
    (void)callback;
    (void)userdata;
    return false;
}

void packagelist_free(pkg_info* info) {
    if (!info) return;
    free(info->name);
    free(info->data_dir);
    free(info->seinfo);
    free(info);
}
