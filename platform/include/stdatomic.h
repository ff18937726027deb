// Stand-in for bionic's <stdatomic.h> as C++ sources see it.
//
// In C++, bionic's header is <atomic> plus the std:: names at global scope, and IMemory.cpp uses
// the memory orders unqualified. libstdc++'s header gives them only from C++23 on; before that it
// is empty for g++, and for clang it forwards to clang's C header, whose C enum and macros clash
// with <atomic>. C sources get the compiler's own header.
#pragma once

#ifdef __cplusplus
#include <atomic>

using std::memory_order;
using std::memory_order_acq_rel;
using std::memory_order_acquire;
using std::memory_order_consume;
using std::memory_order_relaxed;
using std::memory_order_release;
using std::memory_order_seq_cst;
#else
#include_next <stdatomic.h>
#endif
