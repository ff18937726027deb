// Stand-in for bionic's <sys/limits.h>: its <limits.h>, which also bounds uid_t and gid_t
// (libpackagelistparser checks ids against UID_MAX and GID_MAX). glibc has neither.
#pragma once

#include <limits.h>

#ifndef UID_MAX
#define UID_MAX UINT_MAX
#endif
#ifndef GID_MAX
#define GID_MAX UINT_MAX
#endif
