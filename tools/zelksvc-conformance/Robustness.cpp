#include "Robustness.h"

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

// The golden transaction-1 request's fields: the token (strict-mode policy, work source, then
// the descriptor as a String16), the pid, and the package and version as String8s.
constexpr size_t kTokenLengthAt = 8;
constexpr size_t kLargeRequestBytes = 256 * 1024;
constexpr size_t kTrailingBytes = 16;
// The driver maps at most 4 MiB for a process's transactions: no request above it arrives.
constexpr size_t kNeverCarriedBytes = 4 * 1024 * 1024 + 4;
// A service that holds on to the buffers of its requests stays refused past this.
constexpr int kFullBufferRetries = 10;
constexpr auto kFullBufferPause = std::chrono::milliseconds(20);
// How long a one-way request gets to reach the service and be handled before the follow-up,
// which the driver may otherwise hand to another binder thread first.
constexpr auto kOneWaySettle = std::chrono::milliseconds(200);

struct HostileRequest {
    HostileRequest(std::string name, uint32_t code, Bytes bytes, uint32_t flags = 0,
                   std::function<void(Parcel*)> write = nullptr)
        : name(std::move(name)),
          code(code),
          bytes(std::move(bytes)),
          flags(flags),
          write(std::move(write)) {}

    std::string name;
    uint32_t code;
    Bytes bytes;
    uint32_t flags;
    // Builds a request that `bytes` cannot hold (a binder object); `bytes` is then what it wrote
    // here, for the hex.
    std::function<void(Parcel*)> write;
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
                            IZelksvc::SET_APP_INFO, Bytes(golden.begin(), golden.begin() + size)});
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
    return {name, IZelksvc::SET_APP_INFO, bytes};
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
        : mLink(link), mName(name), mGolden(zelktest::goldenBytes(kGoldenCall.record)) {}

    const Bytes& golden() const { return mGolden; }

    // Sends `request`, then the golden request. Nothing when the service still answers it with
    // OK; else the FAIL detail.
    std::optional<std::string> survives(const HostileRequest& request, status_t* status) {
        try {
            *status = request.write
                              ? mLink.send(request.code, request.write, request.bytes.size(),
                                           nullptr, request.flags)
                              : mLink.send(request.code, request.bytes, nullptr, request.flags);
        } catch (const NoAnswer&) {
            return failure(noAnswerText(mLink.timeout()) + " to " + request.name, request);
        }
        if (*status == android::DEAD_OBJECT) {
            return failure(
                    "the service died on " + request.name + ": it got " + statusText(*status),
                    request);
        }
        if (request.flags & IBinder::FLAG_ONEWAY) std::this_thread::sleep_for(kOneWaySettle);
        status_t after;
        try {
            after = mLink.send(IZelksvc::SET_APP_INFO, mGolden);
            // The driver refuses a request while the service's buffer is full. After a large
            // request that lasts until the binder thread that took it frees it, which it does
            // after its reply, on its way back to the driver; the follow-up may reach another
            // thread before that.
            for (int retry = 0; after == android::FAILED_TRANSACTION && retry < kFullBufferRetries;
                 ++retry) {
                std::this_thread::sleep_for(kFullBufferPause);
                after = mLink.send(IZelksvc::SET_APP_INFO, mGolden);
            }
        } catch (const NoAnswer&) {
            return failure("after " + request.name + ", " + noAnswerText(mLink.timeout()) + " to " +
                                   goldenCallText(),
                           request);
        }
        if (after == android::OK) {
            ++mSurvived;
            return std::nullopt;
        }
        sp<IBinder> found;
        const bool answered = lookUpService(mName, mLink.timeout(), &found);
        const std::string lookup = "checkService(\"" + mName + "\")";
        const std::string then = ": then " + goldenCallText() + " got " + statusText(after);
        if (after == android::DEAD_OBJECT || (answered && found == nullptr)) {
            return failure(
                    "the service died on " + request.name + then +
                            (answered && found == nullptr ? " and " + lookup + " found no service"
                                                          : ""),
                    request);
        }
        return failure("after " + request.name + then + "; expected " + statusText(android::OK) +
                               " (the service stopped answering)",
                       request);
    }

  private:
    std::string failure(const std::string& what, const HostileRequest& request) const {
        return what + "; the request: " + requestText(request) + "; " + std::to_string(mSurvived) +
               " hostile requests survived before it";
    }

    ServiceLink& mLink;
    const std::string mName;
    const Bytes mGolden;
    unsigned mSurvived = 0;
};

}  // namespace

CheckResult checkRobustness(ServiceLink& link, const std::string& name) {
    Prober prober(link, name);
    const Bytes& golden = prober.golden();
    unsigned twoWay = 0;
    unsigned twoWayOk = 0;
    unsigned sent = 0;
    auto send = [&](const HostileRequest& request, status_t* status) {
        ++sent;
        std::optional<std::string> failed = prober.survives(request, status);
        if (!(request.flags & IBinder::FLAG_ONEWAY)) {
            ++twoWay;
            if (*status == android::OK) ++twoWayOk;
        }
        return failed;
    };

    std::vector<HostileRequest> requests = malformedRequests(golden);
    requests.push_back(largeRequest(golden, kLargeRequestBytes,
                                    "a 256 KiB request (the golden one, then zero bytes)"));
    for (const HostileRequest& request : requests) {
        status_t status;
        if (auto failed = send(request, &status)) return {false, *failed};
    }

    // The largest request the driver carries to the service: a binary search between the golden
    // request's size and what no driver carries. The driver refuses a larger one with
    // FAILED_TRANSACTION before the service sees it. A refusal is tried again after pauses,
    // since a service thread frees the buffer of its last request only after replying.
    size_t carried = golden.size();
    size_t refused = kNeverCarriedBytes;
    while (refused - carried > 4) {
        const size_t size = (carried + (refused - carried) / 2) & ~size_t{3};
        const HostileRequest probe =
                largeRequest(golden, size,
                             "a request of " + std::to_string(size) +
                                     " bytes (the golden one, then zero bytes), probing the "
                                     "largest that the driver carries");
        status_t status;
        std::optional<std::string> failed = prober.survives(probe, &status);
        for (int retry = 0; !failed && status == android::FAILED_TRANSACTION && retry < 2;
             ++retry) {
            std::this_thread::sleep_for(kFullBufferPause);
            failed = prober.survives(probe, &status);
        }
        if (failed) return {false, *failed};
        (status == android::FAILED_TRANSACTION ? refused : carried) = size;
    }
    {
        status_t status;
        const HostileRequest largest = largeRequest(
                golden, carried,
                "the largest request that the driver carries, " + std::to_string(carried) +
                        " bytes (the golden one, then zero bytes)");
        if (auto failed = send(largest, &status)) return {false, *failed};
    }

    std::vector<HostileRequest> rest = unknownCodeRequests(golden);
    rest.insert(rest.begin(), binderForPid(golden));
    for (const HostileRequest& request : rest) {
        status_t status;
        if (auto failed = send(request, &status)) return {false, *failed};
    }
    return {true, std::to_string(sent) + " hostile requests, " + goldenCallText() + " got " +
                          statusText(android::OK) + " after each; " + std::to_string(twoWayOk) +
                          " of the " + std::to_string(twoWay) + " two-way ones got " +
                          statusText(android::OK) + " themselves; the largest that the driver " +
                          "carried: " + std::to_string(carried) + " bytes"};
}
