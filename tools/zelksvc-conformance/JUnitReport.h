// The checks' results as a JUnit XML report, as Jenkins and GitLab read one: one testsuite named
// zelksvc-conformance, one testcase per check with its time, and a failure element carrying a
// failed check's detail. Written with tinyxml2, with only the calls that Android 10's
// external/tinyxml2 has. Details are written as visibleText() gives them, which XML 1.0 carries.

#ifndef ZELK_TOOLS_CONFORMANCE_JUNIT_REPORT_H
#define ZELK_TOOLS_CONFORMANCE_JUNIT_REPORT_H

#include <string>
#include <vector>

#include "CheckResult.h"

struct CheckRecord {
    std::string name;
    CheckResult result;
    double seconds;
};

// Writes the report to `path`; false (with a message on stderr) when it cannot be written.
bool writeJUnitReport(const std::string& path, const std::vector<CheckRecord>& records);

#endif  // ZELK_TOOLS_CONFORMANCE_JUNIT_REPORT_H
