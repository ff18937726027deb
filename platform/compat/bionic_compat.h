// Force-included into every Android 10 platform source built here (see platform/README.md).
//
// The platform sources were written for bionic and libc++, whose headers bring in a few headers
// and names that glibc's and libstdc++'s do not. Each line below supplies one of them.
#pragma once

#ifdef __cplusplus
// libc++ pulls these in transitively; Parcel.h, Binder.cpp and liblog use them without including
// them.
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#endif

// IPCThreadStateBase.cpp calls strerror without including <string.h>.
#include <string.h>

// bionic's <limits.h> defines SIZE_T_MAX; Parcel.cpp uses it.
#include <limits.h>
#include <stdint.h>
#ifndef SIZE_T_MAX
#define SIZE_T_MAX SIZE_MAX
#endif

// bionic's <limits.h> defines PAGE_SIZE (4096 on every 32-bit Android ABI); glibc's Arm headers
// do not. libbase's cmsg.cpp uses it.
#ifndef PAGE_SIZE
#define PAGE_SIZE 4096
#endif

// glibc's <unistd.h> declares gettid() (noexcept) since 2.30, and cutils/threads.h declares it
// again without noexcept. clang accepts that (its warning is off in platform/CMakeLists.txt)
// only when glibc's declaration comes first, so it comes first here.
#include <unistd.h>
