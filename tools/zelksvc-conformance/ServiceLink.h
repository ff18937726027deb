// The checker's calls to the service under test, each bounded by the deadline (--timeout).

#ifndef ZELK_TOOLS_CONFORMANCE_SERVICE_LINK_H
#define ZELK_TOOLS_CONFORMANCE_SERVICE_LINK_H

#include <stdint.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <binder/IBinder.h>
#include <binder/Parcel.h>
#include <utils/Errors.h>

#include "Deadline.h"

using Bytes = std::vector<uint8_t>;

// A parcel's bytes, and a parcel set to `bytes` (an empty one left empty: setData() would memcpy
// from null).
Bytes bytesOf(const android::Parcel& parcel);
void setParcelBytes(android::Parcel* parcel, const Bytes& bytes);

// The service under test, reached under a deadline. A call with no answer by then ends the
// check that made it: the link records it, and sends nothing more until the record is taken
// (takeNoAnswer()), so that one hung service thread costs one deadline.
class ServiceLink {
  public:
    ServiceLink(android::sp<android::IBinder> service, std::chrono::milliseconds timeout);

    // Sends `request` as it is and returns the status; the reply's bytes go to `reply`. When the
    // call has not returned within the deadline, or an earlier one had not, returns
    // kNoAnswerStatus, leaves `reply` alone, and noAnswer() says so.
    android::status_t send(uint32_t code, const Bytes& request, Bytes* reply = nullptr,
                           uint32_t flags = 0);
    // The same with a request that `write` builds, for one that carries binder objects.
    android::status_t send(uint32_t code, const std::function<void(android::Parcel*)>& write,
                           size_t size, Bytes* reply = nullptr, uint32_t flags = 0);

    // Whether a call got no answer since the record was last taken.
    bool noAnswer() const { return mNoAnswer.has_value(); }
    // The FAIL detail of the call with no answer ("no answer within 5 s (code 1, a 52-byte
    // request)"), if there was one; sending works again afterwards.
    std::optional<std::string> takeNoAnswer();

    const android::sp<android::IBinder>& binder() const { return mService; }
    std::chrono::milliseconds timeout() const { return mRunner.timeout(); }

    // What send() returns for a call with no answer; no check takes it for the service's own.
    static constexpr android::status_t kNoAnswerStatus = android::TIMED_OUT;

  private:
    const android::sp<android::IBinder> mService;
    DeadlineRunner mRunner;
    std::optional<std::string> mNoAnswer;
};

// "code 1", "code 0x5f4e5446": the platform's codes above the user range in hex.
std::string codeText(uint32_t code);

// "no answer within 5 s"
std::string noAnswerText(std::chrono::milliseconds timeout);

// When the binder driver's node that this checker's libbinder opens ("/dev/vndbinder" or
// "/dev/binder", and from Android 11 on /dev/binder where the first may not be read) cannot be
// opened here, why not: "/dev/vndbinder: No such file or directory". libbinder's ProcessState
// ends the process when it cannot open its node, so the checker asks first.
std::optional<std::string> binderDriverProblem();

// checkService(name) under the deadline: false when the service manager did not answer in time.
bool lookUpService(const std::string& name, std::chrono::milliseconds timeout,
                   android::sp<android::IBinder>* service);

#endif  // ZELK_TOOLS_CONFORMANCE_SERVICE_LINK_H
