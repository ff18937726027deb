// The robustness check: hostile requests, each followed by the golden transaction 1, which must
// still get OK within the deadline. Run last: a service that fails it may be dead afterwards.
//
// The requests: every truncation of the golden transaction-1 request; the golden request with
// each length field (the token's and each String8's) set to -1, -2, 0x7fffffff and one more than
// the bytes after it; transactions 1 and 2 one-way; transaction 2 with trailing bytes; a 256 KiB
// request and the largest that the driver carries (found by a binary search on the size); a
// binder object where the pid belongs; codes 0 and 0xffffffff. Their own statuses are reported,
// not judged: the contract does not say which status a malformed request gets.

#ifndef ZELK_TOOLS_CONFORMANCE_ROBUSTNESS_H
#define ZELK_TOOLS_CONFORMANCE_ROBUSTNESS_H

#include <string>

#include "Checks.h"
#include "ServiceLink.h"

// `name` is the service's name, for checkService when the follow-up fails.
CheckResult checkRobustness(ServiceLink& link, const std::string& name);

#endif  // ZELK_TOOLS_CONFORMANCE_ROBUSTNESS_H
