// zelksvc-conformance's checks in the order they run, with what each needs of the command line:
// one list for the tool and for the device test that runs each check as a gtest case.

#ifndef ZELK_TOOLS_CONFORMANCE_CHECK_LIST_H
#define ZELK_TOOLS_CONFORMANCE_CHECK_LIST_H

#include <functional>
#include <string>
#include <vector>

#include "CheckResult.h"
#include "IZelksvc.h"
#include "ServiceLink.h"

// What the checks take of the command line, with its defaults.
struct CheckSettings {
    std::string name = kZelkServiceName;  // --name
    unsigned threads = 4;                 // --threads
    unsigned hints = 250;                 // --hints
};

struct ConformanceCheck {
    const char* name;
    const char* summary;  // for --list
    // Null for "registered", which the runner does itself: finding the service.
    std::function<CheckResult(ServiceLink&, const CheckSettings&)> run;
};

// "registered" first: the others need the service it finds. "robustness" last, since it may
// leave the service dead.
const std::vector<ConformanceCheck>& conformanceChecks();

#endif  // ZELK_TOOLS_CONFORMANCE_CHECK_LIST_H
