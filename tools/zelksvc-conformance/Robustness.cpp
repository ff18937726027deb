#include "Robustness.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <binder/Binder.h>
#include <binder/Parcel.h>

#include "IZelksvc.h"
#include "WireGolden.h"

using android::BBinder;
using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;

namespace {

// The golden transaction-1 request's fields: the token (strict-mode policy, work source, from
// Android 11 the header word, then the descriptor as a String16), the pid, and the package and
// version as String8s.
const size_t kTokenLengthAt = zelktest::tokenDescriptorAt();
constexpr size_t kLargeRequestBytes = size_t{256} * 1024;
constexpr size_t kTrailingBytes = 16;
// The driver maps at most 4 MiB for a process's transactions: no request above it arrives.
constexpr size_t kNeverCarriedBytes = 4 * 1024 * 1024 + 4;
// A request refused for a full buffer, sent again: a service that holds on to the buffers of its
// requests stays refused past this.
constexpr int kFullBufferRetries = 10;
constexpr auto kFullBufferPause = std::chrono::milliseconds(20);
// How long a one-way request gets to reach the service and be handled before the follow-up,
// which the driver may otherwise hand to another binder thread first.
constexpr auto kOneWaySettle = std::chrono::milliseconds(200);

struct HostileRequest {
    std::string name;
    uint32_t code = 0;
    Bytes bytes;
    uint32_t flags = 0;
    // Builds a request that `bytes` cannot hold (a binder object); `bytes` is then what it wrote
    // here, for the hex.
    std::function<void(Parcel*)> write = nullptr;
    // Sent again, a few times and with pauses, while the driver refuses it (FAILED_TRANSACTION),
    // as it does while the service's buffer is full: the follow-up and the large requests, whose
    // refusal then counts only when it lasts.
    bool retriedWhenRefused = false;
};

// What the service made of a hostile request: the request's own status (none when it got no
// answer), and the FAIL detail when the service did not survive it.
struct Outcome {
    std::optional<status_t> status;
    std::optional<std::string> failure;
};

size_t paddedString16(size_t chars) {
    return ((chars + 1) * 2 + 3) & ~size_t{3};
}

size_t paddedString8(size_t chars) {
    return (chars + 1 + 3) & ~size_t{3};
}

// Where the pid stands in the golden request: after the token's length word and its String16.
size_t goldenPidAt() {
    return kTokenLengthAt + 4 + paddedString16(descriptorText().size());
}

void putWord(Bytes* bytes, size_t at, int32_t value) {
    memcpy(bytes->data() + at, &value, sizeof(value));
}

// "00000080 ffffffff 07000000 ...", four bytes a group as in the golden file; a long run of zero
// bytes at the end is counted, not spelled out.
std::string hexText(const Bytes& bytes) {
    size_t shown = bytes.size();
    while (shown > 0 && bytes[shown - 1] == 0) --shown;
    shown = (shown + 3) & ~size_t{3};
    if (bytes.size() - std::min(shown, bytes.size()) < 64) shown = bytes.size();
    std::string hex;
    for (size_t i = 0; i < shown; ++i) {
        char pair[4];
        snprintf(pair, sizeof(pair), "%s%02x", i > 0 && i % 4 == 0 ? " " : "", bytes[i]);
        hex += pair;
    }
    if (shown < bytes.size()) {
        hex += ", then " + std::to_string(bytes.size() - shown) + " zero bytes";
    }
    return hex.empty() ? "(none)" : hex;
}

std::string requestText(const HostileRequest& request) {
    return codeText(request.code) + (request.flags & IBinder::FLAG_ONEWAY ? ", one-way" : "") +
           ", " + std::to_string(request.bytes.size()) + " bytes: " + hexText(request.bytes);
}

std::vector<HostileRequest> malformedRequests(const Bytes& golden) {
    std::vector<HostileRequest> requests;
    const std::string total = std::to_string(golden.size());
    for (size_t size = 0; size < golden.size(); ++size) {
        requests.push_back({"the golden request truncated to " + std::to_string(size) + " of " +
                                    total + " bytes",
                            IZelksvc::SET_APP_INFO,
                            Bytes(golden.begin(), golden.begin() + static_cast<ptrdiff_t>(size))});
    }

    const size_t packageAt = goldenPidAt() + 4;
    const size_t versionAt = packageAt + 4 + paddedString8(strlen(kGoldenCall.pkg_name));
    const struct {
        const char* field;
        size_t at;
    } fields[] = {{"the token's", kTokenLengthAt},
                  {"the package name's", packageAt},
                  {"the version's", versionAt}};
    for (const auto& field : fields) {
        const size_t after = golden.size() - field.at - 4;
        const struct {
            int32_t value;
            std::string text;
        } lengths[] = {
                {-1, "-1"},
                {-2, "-2"},
                {0x7fffffff, "0x7fffffff"},
                {static_cast<int32_t>(after + 1),
                 std::to_string(after + 1) + ", one more than the " + std::to_string(after) +
                         " bytes after it"},
        };
        for (const auto& length : lengths) {
            Bytes bytes = golden;
            putWord(&bytes, field.at, length.value);
            requests.push_back({"the golden request with " + std::string(field.field) +
                                        " length set to " + length.text,
                                IZelksvc::SET_APP_INFO, bytes});
        }
    }

    const Bytes temperatures = zelktest::goldenBytes(zelktest::kGoldenTemperatureRequest);
    requests.push_back({"setAppInfo sent one-way (FLAG_ONEWAY)", IZelksvc::SET_APP_INFO, golden,
                        IBinder::FLAG_ONEWAY});
    requests.push_back({"getTemperatureValues sent one-way (FLAG_ONEWAY)",
                        IZelksvc::GET_TEMPERATURE_VALUES, temperatures, IBinder::FLAG_ONEWAY});
    Bytes trailing = temperatures;
    trailing.insert(trailing.end(), kTrailingBytes, 0xa5);
    requests.push_back(
            {"getTemperatureValues with " + std::to_string(kTrailingBytes) + " trailing bytes",
             IZelksvc::GET_TEMPERATURE_VALUES, trailing});
    return requests;
}

// The golden request, then zero bytes up to `size`.
HostileRequest largeRequest(const Bytes& golden, size_t size, const std::string& name) {
    Bytes bytes = golden;
    bytes.resize(std::max(size, golden.size()), 0);
    HostileRequest request{name, IZelksvc::SET_APP_INFO, bytes};
    request.retriedWhenRefused = true;
    return request;
}

// The golden request with a local binder object written over the pid.
HostileRequest binderForPid(const Bytes& golden) {
    const size_t pidAt = goldenPidAt();
    // Kept for the life of the process: the driver hands the service's reference back only to a
    // thread that reads work for the process, and this one has none.
    static const sp<IBinder>* const kObject = new sp<IBinder>(new BBinder());
    const sp<IBinder> object = *kObject;
    auto write = [golden, pidAt, object](Parcel* data) {
        data->setData(golden.data(), pidAt);
        data->setDataPosition(pidAt);
        data->writeStrongBinder(object);
        data->write(golden.data() + pidAt + 4, golden.size() - pidAt - 4);
    };
    Parcel shown;
    write(&shown);
    return {"the golden request with a binder object where the pid belongs", IZelksvc::SET_APP_INFO,
            bytesOf(shown), 0, write};
}

std::vector<HostileRequest> unknownCodeRequests(const Bytes& golden) {
    return {{"the golden request under code 0", 0, golden},
            {"the golden request under code 0xffffffff", 0xffffffffu, golden}};
}

class Prober {
  public:
    Prober(ServiceLink& link, const std::string& name)
        : mLink(link),
          mName(name),
          mGolden(zelktest::goldenBytes(kGoldenCall.record)),
          mFollowUp{goldenCallText(), IZelksvc::SET_APP_INFO, mGolden} {
        mFollowUp.retriedWhenRefused = true;
    }

    const Bytes& golden() const { return mGolden; }

    // Sends `request`, then the golden request, which must still get OK.
    //
    // A one-way request returns before the service has handled it, and the driver may hand the
    // follow-up to another binder thread first: a death it causes may show only at the next
    // request. A death seen at the request after a one-way is therefore laid to the one-way.
    Outcome survives(const HostileRequest& request) {
        std::optional<HostileRequest> oneWayBefore = std::move(mOneWay);
        mOneWay.reset();
        const bool oneWay = (request.flags & IBinder::FLAG_ONEWAY) != 0;

        const status_t status = send(request);
        if (mLink.takeNoAnswer()) {
            return {std::nullopt,
                    failure(noAnswerText(mLink.timeout()) + " to " + request.name, request)};
        }
        if (status == android::DEAD_OBJECT) {
            return {status, died(request, oneWayBefore, ": it got " + statusText(status))};
        }
        if (oneWay) std::this_thread::sleep_for(kOneWaySettle);
        const status_t after = send(mFollowUp);
        if (mLink.takeNoAnswer()) {
            return {status, failure("after " + request.name + ", " + noAnswerText(mLink.timeout()) +
                                            " to " + goldenCallText(),
                                    request)};
        }
        if (after == android::OK) {
            ++mSurvived;
            if (oneWay) mOneWay = request;
            return {status, std::nullopt};
        }
        sp<IBinder> found;
        const bool answered = lookUpService(mName, mLink.timeout(), &found);
        const std::string lookup = "checkService(\"" + mName + "\")";
        const std::string then = ": then " + goldenCallText() + " got " + statusText(after);
        if (after == android::DEAD_OBJECT || (answered && found == nullptr)) {
            return {status, died(request, oneWayBefore,
                                 then + (answered && found == nullptr
                                                 ? " and " + lookup + " found no service"
                                                 : ""))};
        }
        // Still registered: the follow-up's status, and what it says when the service did not
        // give it itself.
        return {status, failure("after " + request.name + then + notAnsweredText(after) +
                                        "; expected " + statusText(android::OK),
                                request)};
    }

  private:
    // Sends `request`; one marked retriedWhenRefused again, after a pause, while the driver
    // refuses it. After a large request the service's buffer stays full until the binder thread
    // that took it frees it, which it does after its reply, on its way back to the driver; the
    // next request may reach another thread before that.
    status_t send(const HostileRequest& request) {
        status_t status = sendOnce(request);
        for (int retry = 0; request.retriedWhenRefused && status == android::FAILED_TRANSACTION &&
                            !mLink.noAnswer() && retry < kFullBufferRetries;
             ++retry) {
            std::this_thread::sleep_for(kFullBufferPause);
            status = sendOnce(request);
        }
        return status;
    }

    status_t sendOnce(const HostileRequest& request) {
        return request.write ? mLink.send(request.code, request.write, request.bytes.size(),
                                          nullptr, request.flags)
                             : mLink.send(request.code, request.bytes, nullptr, request.flags);
    }

    // The service died on `request`, or, when the request before it was a one-way, on that one.
    std::string died(const HostileRequest& request,
                     const std::optional<HostileRequest>& oneWayBefore,
                     const std::string& how) const {
        if (!oneWayBefore) return failure("the service died on " + request.name + how, request);
        return failure("the service died on " + oneWayBefore->name +
                               ", seen only at the next request (" + request.name + ")" + how,
                       *oneWayBefore, mSurvived - 1);
    }

    std::string failure(const std::string& what, const HostileRequest& request) const {
        return failure(what, request, mSurvived);
    }
    std::string failure(const std::string& what, const HostileRequest& request,
                        unsigned survived) const {
        return what + "; the request: " + requestText(request) + "; " + std::to_string(survived) +
               " hostile requests survived before it";
    }

    ServiceLink& mLink;
    const std::string mName;
    const Bytes mGolden;
    HostileRequest mFollowUp;
    unsigned mSurvived = 0;
    // The last request, when it was a one-way that the service seemed to survive.
    std::optional<HostileRequest> mOneWay;
};

}  // namespace

CheckResult checkRobustness(ServiceLink& link, const std::string& name) {
    Prober prober(link, name);
    const Bytes& golden = prober.golden();
    unsigned twoWay = 0;
    unsigned twoWayOk = 0;
    unsigned sent = 0;
    auto send = [&](const HostileRequest& request) {
        ++sent;
        Outcome outcome = prober.survives(request);
        if (!outcome.failure && !(request.flags & IBinder::FLAG_ONEWAY)) {
            ++twoWay;
            if (outcome.status == android::OK) ++twoWayOk;
        }
        return outcome.failure;
    };

    std::vector<HostileRequest> requests = malformedRequests(golden);
    requests.push_back(largeRequest(golden, kLargeRequestBytes,
                                    "a 256 KiB request (the golden one, then zero bytes)"));
    for (const HostileRequest& request : requests) {
        if (auto failed = send(request)) return {false, *failed};
    }

    // The largest request the driver carries to the service: a binary search between the golden
    // request's size and what no driver carries. The driver refuses a larger one with
    // FAILED_TRANSACTION before the service sees it; a probe is refused only when it still is
    // after the follow-up's retries.
    size_t carried = golden.size();
    size_t refused = kNeverCarriedBytes;
    while (refused - carried > 4) {
        const size_t size = (carried + (refused - carried) / 2) & ~size_t{3};
        const HostileRequest probe =
                largeRequest(golden, size,
                             "a request of " + std::to_string(size) +
                                     " bytes (the golden one, then zero bytes), probing the "
                                     "largest that the driver carries");
        const Outcome outcome = prober.survives(probe);
        if (outcome.failure) return {false, *outcome.failure};
        (outcome.status == android::FAILED_TRANSACTION ? refused : carried) = size;
    }
    const HostileRequest largest =
            largeRequest(golden, carried,
                         "the largest request that the driver carries, " + std::to_string(carried) +
                                 " bytes (the golden one, then zero bytes)");
    if (auto failed = send(largest)) return {false, *failed};

    std::vector<HostileRequest> rest = unknownCodeRequests(golden);
    rest.insert(rest.begin(), binderForPid(golden));
    for (const HostileRequest& request : rest) {
        if (auto failed = send(request)) return {false, *failed};
    }
    return {true, std::to_string(sent) + " hostile requests, " + goldenCallText() + " got " +
                          statusText(android::OK) + " after each; " + std::to_string(twoWayOk) +
                          " of the " + std::to_string(twoWay) + " two-way ones got " +
                          statusText(android::OK) + " themselves; the largest that the driver " +
                          "carried: " + std::to_string(carried) + " bytes"};
}
