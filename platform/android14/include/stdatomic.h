// bionic's <stdatomic.h> as C++ sources see it: <atomic> with its names at global scope
// (cutils/atomic.h and cutils/trace.h use them). The same stand-in as Android 10's platform
// build; C sources (none here include it) would get the compiler's own header.
#pragma once

#include "../../include/stdatomic.h"
