// Force-included into every Android 10 platform source built here (see platform/README.md).
//
// The platform sources were written for bionic and libc++, whose headers provide a few names
// that glibc and libstdc++ do not. Each line below supplies one of them, nothing more.
#pragma once

#ifdef __cplusplus
// libc++ pulls these in transitively; Parcel.h and Binder.cpp use them without including them.
#include <atomic>
#include <limits>
#include <memory>

// libc++'s <atomic> (through bionic's <stdatomic.h>) leaves the memory orders visible at global
// scope; IMemory.cpp uses them unqualified.
using std::memory_order_acq_rel;
using std::memory_order_acquire;
using std::memory_order_relaxed;
using std::memory_order_release;
using std::memory_order_seq_cst;
#endif

// bionic's headers bring in <string.h> where glibc's do not; IPCThreadStateBase.cpp calls
// strerror without including it.
#include <string.h>

// bionic's <limits.h> defines SIZE_T_MAX; Parcel.cpp uses it.
#include <limits.h>
#include <stdint.h>
#ifndef SIZE_T_MAX
#define SIZE_T_MAX SIZE_MAX
#endif
