// Force-included into every Android 10 platform source built here (see platform/README.md).
//
// The platform sources were written for bionic and libc++, whose headers bring in a few headers
// and names that glibc's and libstdc++'s do not. Each line below supplies one of them.
#pragma once

#ifdef __cplusplus
// libc++ pulls these in transitively; Parcel.h and Binder.cpp use them without including them.
#include <atomic>
#include <limits>
#include <memory>
#endif

// IPCThreadStateBase.cpp calls strerror without including <string.h>.
#include <string.h>

// bionic's <limits.h> defines SIZE_T_MAX; Parcel.cpp uses it.
#include <limits.h>
#include <stdint.h>
#ifndef SIZE_T_MAX
#define SIZE_T_MAX SIZE_MAX
#endif
