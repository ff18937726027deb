// Cases that skip, fail and pass, picked with --gtest_filter: each ctest entry of the verdict
// check runs a mix of them.

#include <gtest/gtest.h>

TEST(Fixture, Skips) {
    GTEST_SKIP() << "not here";
}

TEST(Fixture, Fails) {
    FAIL() << "a real failure";
}

TEST(Fixture, Passes) {
    SUCCEED();
}
