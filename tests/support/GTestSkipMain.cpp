// The entry point of the test programs that skip themselves where they cannot run (the binder
// suites outside the VM). The exit status alone tells ctest the verdict: a failed case fails the
// run, whatever else skipped; a run with skipped cases and no failed one exits with
// ZELK_GTEST_SKIP_STATUS, the entry's SKIP_RETURN_CODE. A skip pattern on the output would win
// over a failed case's exit status.

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (RUN_ALL_TESTS() != 0) return 1;
    return testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? ZELK_GTEST_SKIP_STATUS : 0;
}
