// One check's verdict: passed or not, and the detail of its PASS or FAIL line.

#ifndef ZELK_TOOLS_CONFORMANCE_CHECK_RESULT_H
#define ZELK_TOOLS_CONFORMANCE_CHECK_RESULT_H

#include <string>

struct CheckResult {
    bool passed;
    std::string detail;
};

#endif  // ZELK_TOOLS_CONFORMANCE_CHECK_RESULT_H
