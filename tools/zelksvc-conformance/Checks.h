// The checks zelksvc-conformance runs against a live "zelksvc" service. Each sends real
// transactions and says, in words a service writer can act on, what it expected and what came
// back. A transaction with no answer within the deadline ends its check: the link then sends no
// more, and the check's result is the link's (ServiceLink.h).

#ifndef ZELK_TOOLS_CONFORMANCE_CHECKS_H
#define ZELK_TOOLS_CONFORMANCE_CHECKS_H

#include <stdint.h>

#include <string>
#include <vector>

#include <utils/Errors.h>

#include "CheckResult.h"
#include "ServiceLink.h"
#include "WireGolden.h"

// The platform's interface transaction: status OK and the descriptor "Zelksvc".
CheckResult checkInterfaceDescriptor(ServiceLink& link);

// Transaction 1 with the golden request, setAppInfo(77, "appone", "2.1"): status OK.
CheckResult checkSetAppInfo(ServiceLink& link);

// Transaction 1 with an empty version, a pid of 0xffffffff and a 64 KiB package name: each OK,
// and the service still takes the golden request afterwards. Each is named by the call it
// stands for, so that a writer can compare it with what the service decoded.
CheckResult checkSetAppInfoEdges(ServiceLink& link);

// Transaction 2 with the golden request: status OK and a reply of exactly a count N >= 0 and N
// floats.
CheckResult checkTemperaturesShape(ServiceLink& link);

// Both transactions with the token "Zelksvx": each refused by the service (judgeRefusals()).
CheckResult checkBadToken(ServiceLink& link);

// Codes the interface does not define, with a valid token: UNKNOWN_TRANSACTION.
CheckResult checkUnknownCode(ServiceLink& link);

// `threads` threads each sending `hints` golden setAppInfo requests: every one OK, each within
// the deadline. Reports the latencies and does not judge them.
CheckResult checkLoad(ServiceLink& link, unsigned threads, unsigned hints);

// A transaction status as a service writer reads it: "-74 (UNKNOWN_TRANSACTION)".
std::string statusText(android::status_t status);

// One request of a check whose requests the service must refuse, and what it got.
struct RefusalCase {
    std::string name;
    android::status_t status;
};

// Judges requests the service must refuse. OK is an acceptance. FAILED_TRANSACTION and
// DEAD_OBJECT are no refusal either: the kernel or libbinder gives them when the request never
// reached the service (an SELinux denial, a full buffer) or the service died on it, so nothing
// is known of what the service would have done. Passes with `passed` followed by the statuses;
// fails with "expected <what> refused by the service, with a status other than ... (<how>)" and
// what went wrong, each status that is no refusal with what it says.
CheckResult judgeRefusals(const std::vector<RefusalCase>& cases, const std::string& passed,
                          const std::string& what, const std::string& how);

// What a status says when the service did not answer it itself: ", which says the service
// died" for DEAD_OBJECT, ", which says the request did not reach the service" for
// FAILED_TRANSACTION; empty for any other.
std::string notAnsweredText(android::status_t status);

// How the checks name a setAppInfo call, with the pid as a service reads it (readInt32):
// "setAppInfo(77, "appone", "2.1")", "setAppInfo(-1 (0xffffffff), ...)"; a long string is cut,
// with its size: "pppppppppppppppp..." (65536 bytes).
std::string appInfoCallText(uint32_t pid, const std::string& pkg_name, const std::string& ver);

// The golden setAppInfo call, and its name: "setAppInfo(77, "appone", "2.1")".
extern const zelktest::GoldenAppInfo& kGoldenCall;
std::string goldenCallText();

// The interface's descriptor, "Zelksvc".
std::string descriptorText();

std::string joined(const std::vector<std::string>& parts, const char* separator = "; ");

#endif  // ZELK_TOOLS_CONFORMANCE_CHECKS_H
