// Checks of the fuzz targets: a failed one prints what failed and aborts, which libFuzzer
// reports as a crash and saves the input for.

#ifndef ZELK_FUZZ_CHECK_H
#define ZELK_FUZZ_CHECK_H

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                      \
        }                                                                                 \
    } while (0)

#endif  // ZELK_FUZZ_CHECK_H
