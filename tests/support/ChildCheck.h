// A check inside a forked child (a gtest death-test body): gtest's assertions do not reach the
// parent from there, so a failed check reports on stderr and exits non-zero, which the parent's
// EXPECT_EXIT(..., ExitedWithCode(0), ...) sees.

#ifndef ZELK_TESTS_CHILD_CHECK_H
#define ZELK_TESTS_CHILD_CHECK_H

#include <stdio.h>
#include <unistd.h>

#define CHILD_CHECK(ok)                                                    \
    do {                                                                   \
        if (!(ok)) {                                                       \
            fprintf(stderr, "line %d: check failed: %s\n", __LINE__, #ok); \
            _exit(1);                                                      \
        }                                                                  \
    } while (false)

#endif  // ZELK_TESTS_CHILD_CHECK_H
