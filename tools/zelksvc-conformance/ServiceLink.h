// The checker's calls to the service under test, each bounded by the deadline (--timeout).

#ifndef ZELK_TOOLS_CONFORMANCE_SERVICE_LINK_H
#define ZELK_TOOLS_CONFORMANCE_SERVICE_LINK_H

#include <stdint.h>

#include <chrono>
#include <functional>
#include <stdexcept>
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

// A call that got no answer within the deadline; what() is the FAIL detail.
class NoAnswer : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ServiceLink {
  public:
    ServiceLink(android::sp<android::IBinder> service, std::chrono::milliseconds timeout);

    // Sends `request` as it is and returns the status; the reply's bytes go to `reply`. Throws
    // NoAnswer when the call has not returned within the deadline.
    android::status_t send(uint32_t code, const Bytes& request, Bytes* reply = nullptr,
                           uint32_t flags = 0);
    // The same with a request that `write` builds, for one that carries binder objects.
    android::status_t send(uint32_t code, std::function<void(android::Parcel*)> write, size_t size,
                           Bytes* reply = nullptr, uint32_t flags = 0);

    const android::sp<android::IBinder>& binder() const { return mService; }
    std::chrono::milliseconds timeout() const { return mRunner.timeout(); }

  private:
    const android::sp<android::IBinder> mService;
    DeadlineRunner mRunner;
};

// "code 1", "code 0x5f4e5446": the platform's codes above the user range in hex.
std::string codeText(uint32_t code);

// "no answer within 5 s"
std::string noAnswerText(std::chrono::milliseconds timeout);

// checkService(name) under the deadline: false when the service manager did not answer in time.
bool lookUpService(const std::string& name, std::chrono::milliseconds timeout,
                   android::sp<android::IBinder>* service);

#endif  // ZELK_TOOLS_CONFORMANCE_SERVICE_LINK_H
