// The checks zelksvc-conformance runs against a live "zelksvc" service. Each sends real
// transactions and says, in words a service writer can act on, what it expected and what came
// back.

#ifndef ZELK_TOOLS_CONFORMANCE_CHECKS_H
#define ZELK_TOOLS_CONFORMANCE_CHECKS_H

#include <string>

#include <binder/IBinder.h>
#include <utils/Errors.h>

struct CheckResult {
    bool passed;
    std::string detail;
};

// Transaction 1 with the golden request, setAppInfo(77, "appone", "2.1"): status OK.
CheckResult checkSetAppInfo(const android::sp<android::IBinder>& service);

// Transaction 1 with an empty version, a pid of 0xffffffff and a 64 KiB package name: each OK,
// and the service still answers the golden request afterwards.
CheckResult checkSetAppInfoEdges(const android::sp<android::IBinder>& service);

// Transaction 2 with the golden request: status OK and a reply of exactly a count N >= 0 and N
// floats.
CheckResult checkTemperaturesShape(const android::sp<android::IBinder>& service);

// Both transactions with the token "Zelksvx": each refused with a status other than OK.
CheckResult checkBadToken(const android::sp<android::IBinder>& service);

// Codes the interface does not define, with a valid token: UNKNOWN_TRANSACTION.
CheckResult checkUnknownCode(const android::sp<android::IBinder>& service);

// `threads` threads each sending `hints` golden setAppInfo requests: every one OK. Reports the
// latencies and does not judge them.
CheckResult checkLoad(const android::sp<android::IBinder>& service, unsigned threads,
                      unsigned hints);

// A transaction status as a service writer reads it: "-74 (UNKNOWN_TRANSACTION)".
std::string statusText(android::status_t status);

#endif  // ZELK_TOOLS_CONFORMANCE_CHECKS_H
