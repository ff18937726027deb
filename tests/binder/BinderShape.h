// The shape this build's cross-process tests run on (ZELK_BINDER_SHAPE): the binder node its
// libbinder opens by default, and what a test does when a node it needs cannot be used.

#ifndef ZELK_TESTS_BINDER_BINDER_SHAPE_H
#define ZELK_TESTS_BINDER_BINDER_SHAPE_H

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace zelktest {

// /dev/vndbinder for the vendor shape, /dev/binder for the system shape (set by CMake).
constexpr const char* kBinderDevice = ZELK_BINDER_DEVICE;

// tests/binder/run-in-vm.sh sets ZELK_BINDER_IN_VM=1: there every node must work.
inline bool inBinderVm() {
    const char* value = getenv("ZELK_BINDER_IN_VM");
    return value != nullptr && strcmp(value, "1") == 0;
}

// Empty when `device` can be opened for reading and writing, else why not.
inline std::string deviceProblem(const char* device) {
    if (access(device, R_OK | W_OK) == 0) return "";
    return std::string(device) + ": " + strerror(errno);
}

}  // namespace zelktest

// In a test's body or SetUp: a node that cannot be used fails the test inside the binder VM and
// skips it elsewhere, where the suite cannot run (ctest shows it as skipped).
#define ZELK_REQUIRE_BINDER_DEVICE(device)                                     \
    do {                                                                       \
        const std::string problem = zelktest::deviceProblem(device);           \
        if (problem.empty()) break;                                            \
        if (zelktest::inBinderVm()) FAIL() << problem << ", in the binder VM"; \
        GTEST_SKIP() << problem << ": the suite runs in the binder VM";        \
    } while (0)

#endif  // ZELK_TESTS_BINDER_BINDER_SHAPE_H
