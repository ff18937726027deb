#include "Checks.h"

#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <binder/Parcel.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "IZelksvc.h"
#include "TemperatureReply.h"
#include "WireGolden.h"

using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;
using android::String16;
using android::String8;

namespace {

constexpr char kWrongToken[] = "Zelksvx";
// Codes no "zelksvc" transaction uses: the one after the last, and the top of the user range.
constexpr uint32_t kUnknownCodes[] = {IZelksvc::GET_TEMPERATURE_VALUES + 1,
                                      IBinder::LAST_CALL_TRANSACTION};

// setAppInfo's request as the library writes it, under the interface token `token`.
Bytes appInfoRequest(const char* token, uint32_t pid, const std::string& pkg_name,
                     const std::string& ver) {
    Parcel data;
    data.writeInterfaceToken(String16(token));
    data.writeInt32(static_cast<int32_t>(pid));
    data.writeString8(String8(pkg_name.data(), pkg_name.size()));
    data.writeString8(String8(ver.data(), ver.size()));
    return bytesOf(data);
}

// A request that is the interface token `token` alone.
Bytes tokenRequest(const char* token) {
    Parcel data;
    data.writeInterfaceToken(String16(token));
    return bytesOf(data);
}

// The statuses that the service does not give itself, and what each says.
constexpr struct {
    status_t status;
    const char* says;
} kNotAnswered[] = {
        {android::FAILED_TRANSACTION, "the request did not reach the service"},
        {android::DEAD_OBJECT, "the service died"},
};

// A string of a call as the report quotes it; a long one cut, with its size.
std::string quotedText(const std::string& text) {
    constexpr size_t kShown = 16;
    if (text.size() <= 2 * kShown) return "\"" + text + "\"";
    return "\"" + text.substr(0, kShown) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

// The value at fraction q of the sorted samples (nearest rank).
double percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    return sorted[static_cast<size_t>(std::lround(q * static_cast<double>(sorted.size() - 1)))];
}

}  // namespace

const zelktest::GoldenAppInfo& kGoldenCall = zelktest::kGoldenAppInfos[0];

std::string appInfoCallText(uint32_t pid, const std::string& pkg_name, const std::string& ver) {
    // As a service reads it, with readInt32; the bits too where that reads a negative pid.
    const int32_t word = static_cast<int32_t>(pid);
    char pidText[32];
    snprintf(pidText, sizeof(pidText), word < 0 ? "%d (0x%x)" : "%d", word, pid);
    return std::string("setAppInfo(") + pidText + ", " + quotedText(pkg_name) + ", " +
           quotedText(ver) + ")";
}

std::string goldenCallText() {
    return appInfoCallText(kGoldenCall.pid, kGoldenCall.pkg_name, kGoldenCall.ver);
}

std::string notAnsweredText(status_t status) {
    for (const auto& entry : kNotAnswered) {
        if (entry.status == status) return std::string(", which says ") + entry.says;
    }
    return "";
}

std::string descriptorText() {
    return String8(IZelksvc::descriptor).c_str();
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

std::string statusText(status_t status) {
    static constexpr struct {
        status_t status;
        const char* name;
    } kNames[] = {
            {android::OK, "OK"},
            {android::UNKNOWN_ERROR, "UNKNOWN_ERROR"},
            {android::NO_MEMORY, "NO_MEMORY"},
            {android::INVALID_OPERATION, "INVALID_OPERATION"},
            {android::BAD_VALUE, "BAD_VALUE"},
            {android::BAD_TYPE, "BAD_TYPE"},
            {android::NAME_NOT_FOUND, "NAME_NOT_FOUND"},
            {android::PERMISSION_DENIED, "PERMISSION_DENIED"},
            {android::NO_INIT, "NO_INIT"},
            {android::ALREADY_EXISTS, "ALREADY_EXISTS"},
            {android::DEAD_OBJECT, "DEAD_OBJECT"},
            {android::FAILED_TRANSACTION, "FAILED_TRANSACTION"},
            {android::BAD_INDEX, "BAD_INDEX"},
            {android::NOT_ENOUGH_DATA, "NOT_ENOUGH_DATA"},
            {android::WOULD_BLOCK, "WOULD_BLOCK"},
            {android::TIMED_OUT, "TIMED_OUT"},
            {android::UNKNOWN_TRANSACTION, "UNKNOWN_TRANSACTION"},
            {android::FDS_NOT_ALLOWED, "FDS_NOT_ALLOWED"},
            {android::UNEXPECTED_NULL, "UNEXPECTED_NULL"},
    };
    for (const auto& entry : kNames) {
        if (entry.status == status) return std::to_string(status) + " (" + entry.name + ")";
    }
    return std::to_string(status);
}

CheckResult checkSetAppInfo(ServiceLink& link) {
    const status_t status =
            link.send(IZelksvc::SET_APP_INFO, zelktest::goldenBytes(kGoldenCall.record));
    if (status == android::OK) {
        return {true, goldenCallText() + " got " + statusText(status)};
    }
    return {false, goldenCallText() + ": expected " + statusText(android::OK) + ", got " +
                           statusText(status) +
                           " (the client reports such a hint as not delivered)"};
}

CheckResult checkSetAppInfoEdges(ServiceLink& link) {
    const std::string token = descriptorText();
    const uint32_t pid = kGoldenCall.pid;
    const std::string pkg_name = kGoldenCall.pkg_name;
    const std::string ver = kGoldenCall.ver;
    const std::string longName(size_t{64} * 1024, 'p');
    const struct {
        uint32_t pid;
        const std::string& pkg_name;
        const char* ver;
    } cases[] = {
            {pid, pkg_name, ""},
            {0xffffffffu, pkg_name, ver.c_str()},
            {pid, longName, ver.c_str()},
    };
    std::vector<std::string> sent;
    std::vector<std::string> failures;
    for (const auto& c : cases) {
        const std::string call = appInfoCallText(c.pid, c.pkg_name, c.ver);
        sent.push_back(call);
        const status_t status = link.send(IZelksvc::SET_APP_INFO,
                                          appInfoRequest(token.c_str(), c.pid, c.pkg_name, c.ver));
        if (status != android::OK) {
            failures.push_back(call + ": expected " + statusText(android::OK) + ", got " +
                               statusText(status) + notAnsweredText(status));
        }
    }
    const status_t after =
            link.send(IZelksvc::SET_APP_INFO, zelktest::goldenBytes(kGoldenCall.record));
    if (after != android::OK) {
        failures.push_back("afterwards, " + goldenCallText() + ": expected " +
                           statusText(android::OK) + ", got " + statusText(after) +
                           notAnsweredText(after));
    }
    if (!failures.empty()) return {false, joined(failures)};
    return {true, joined(sent, ", ") + ": each got " + statusText(android::OK) + "; then " +
                          goldenCallText() + " got " + statusText(android::OK)};
}

CheckResult checkTemperaturesShape(ServiceLink& link) {
    const Bytes request = zelktest::goldenBytes(zelktest::kGoldenTemperatureRequest);
    Bytes reply;
    const status_t status = link.send(IZelksvc::GET_TEMPERATURE_VALUES, request, &reply);
    if (status != android::OK) {
        return {false, "getTemperatureValues(): expected " + statusText(android::OK) +
                               " and a count N, then N floats; got " + statusText(status)};
    }
    return judgeTemperatureReply(reply.data(), reply.size());
}

CheckResult checkBadToken(ServiceLink& link) {
    const std::string token = std::string("\"") + kWrongToken + "\"";
    const std::string under = " under the token " + token;
    const struct {
        std::string name;
        uint32_t code;
        Bytes request;
    } cases[] = {
            {goldenCallText() + under, IZelksvc::SET_APP_INFO,
             appInfoRequest(kWrongToken, kGoldenCall.pid, kGoldenCall.pkg_name, kGoldenCall.ver)},
            {"getTemperatureValues()" + under, IZelksvc::GET_TEMPERATURE_VALUES,
             tokenRequest(kWrongToken)},
    };
    std::vector<RefusalCase> got;
    for (const auto& c : cases) got.push_back({c.name, link.send(c.code, c.request)});
    return judgeRefusals(got, "token " + token + " refused",
                         "a request with the token " + token + " (not \"" + descriptorText() +
                                 "\")",
                         "CHECK_INTERFACE answers " + statusText(android::PERMISSION_DENIED));
}

CheckResult judgeRefusals(const std::vector<RefusalCase>& cases, const std::string& passed,
                          const std::string& what, const std::string& how) {
    std::vector<std::string> refused;
    std::vector<std::string> accepted;
    std::vector<std::string> unreached;
    for (const RefusalCase& c : cases) {
        const std::string got = c.name + " got " + statusText(c.status);
        const std::string says = notAnsweredText(c.status);
        if (c.status == android::OK) {
            accepted.push_back(got);
        } else if (!says.empty()) {
            unreached.push_back(got + says + " (not a refusal)");
        } else {
            refused.push_back(got);
        }
    }
    if (accepted.empty() && unreached.empty()) return {true, passed + ": " + joined(refused)};
    std::string others = statusText(android::OK);
    for (size_t i = 0; i < std::size(kNotAnswered); ++i) {
        others += (i + 1 == std::size(kNotAnswered) ? " and " : ", ") +
                  statusText(kNotAnswered[i].status);
    }
    std::string detail = "expected " + what + " refused by the service, with a status other than " +
                         others + " (" + how + ")";
    if (!accepted.empty()) detail += "; " + joined(accepted);
    if (!unreached.empty()) detail += "; " + joined(unreached);
    return {false, detail};
}

CheckResult checkUnknownCode(ServiceLink& link) {
    std::vector<std::string> got;
    bool passed = true;
    for (uint32_t code : kUnknownCodes) {
        const status_t status = link.send(code, tokenRequest(descriptorText().c_str()));
        passed = passed && status == android::UNKNOWN_TRANSACTION;
        got.push_back("code " + std::to_string(code) + " got " + statusText(status));
    }
    if (passed) return {true, joined(got)};
    return {false, "expected " + statusText(android::UNKNOWN_TRANSACTION) +
                           " for codes the interface does not define (BBinder::onTransact's "
                           "answer); " +
                           joined(got)};
}

CheckResult checkInterfaceDescriptor(ServiceLink& link) {
    Bytes reply;
    const status_t status = link.send(IBinder::INTERFACE_TRANSACTION, Bytes(), &reply);
    const std::string expected = "\"" + descriptorText() + "\"";
    std::string got = "got " + statusText(status);
    if (status == android::OK) {
        Parcel parcel;
        setParcelBytes(&parcel, reply);
        // The form that returns a status: the other logs an error of the checker's own when the
        // reply holds no string.
        String16 descriptor;
        if (parcel.readString16(&descriptor) != android::OK) {
            got += " and no String16 (a reply of " + std::to_string(reply.size()) + " bytes)";
        } else if (String8(descriptor).c_str() == descriptorText()) {
            return {true, "INTERFACE_TRANSACTION got " + statusText(status) + " and " + expected};
        } else {
            got += " and \"" + std::string(String8(descriptor).c_str()) + "\"";
        }
    }
    return {false, "INTERFACE_TRANSACTION: expected " + statusText(android::OK) + " and " +
                           expected +
                           " (BBinder answers it from getInterfaceDescriptor() when "
                           "onTransact passes the codes it does not know on); " +
                           got};
}

namespace {

// What the load's senders share with the thread that watches them. Shared, so that a sender
// left behind on a stuck transaction outlives the check.
struct LoadState {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<double> latenciesMs;
    std::map<status_t, unsigned> failures;
    unsigned finished = 0;
    std::atomic<bool> stop{false};
    std::atomic<unsigned> answered{0};
    // Per sender: when its transaction in flight started (steady clock, ns), 0 between them.
    std::unique_ptr<std::atomic<int64_t>[]> inFlightSince;
};

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

// One sender of the load: `sender` is its index, `hints` how many requests it sends.
void sendLoad(const std::shared_ptr<LoadState>& state, const sp<IBinder>& service, unsigned sender,
              unsigned hints, const Bytes& request) {
    std::vector<double> mine;
    std::map<status_t, unsigned> failed;
    mine.reserve(hints);
    for (unsigned i = 0; i < hints && !state->stop; ++i) {
        Parcel data;
        data.setData(request.data(), request.size());
        Parcel reply;
        const int64_t start = nowNs();
        state->inFlightSince[sender] = start;
        const status_t status = service->transact(IZelksvc::SET_APP_INFO, data, &reply, 0);
        const int64_t end = nowNs();
        state->inFlightSince[sender] = 0;
        ++state->answered;
        mine.push_back(static_cast<double>(end - start) / 1e6);
        if (status != android::OK) ++failed[status];
    }
    std::lock_guard<std::mutex> guard(state->lock);
    state->latenciesMs.insert(state->latenciesMs.end(), mine.begin(), mine.end());
    for (const auto& [status, count] : failed) state->failures[status] += count;
    ++state->finished;
    state->changed.notify_all();
}

}  // namespace

CheckResult checkLoad(ServiceLink& link, unsigned threads, unsigned hints) {
    const Bytes request = zelktest::goldenBytes(kGoldenCall.record);
    auto state = std::make_shared<LoadState>();
    state->inFlightSince.reset(new std::atomic<int64_t>[threads]());
    std::vector<std::thread> senders;
    for (unsigned t = 0; t < threads; ++t) {
        senders.emplace_back(sendLoad, state, link.binder(), t, hints, request);
    }
    const std::string run = goldenCallText() + " " + std::to_string(threads * hints) +
                            " times (" + std::to_string(threads) + " threads x " +
                            std::to_string(hints) + ")";
    // Every transaction of the load has the same deadline as any other.
    const int64_t timeoutNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(link.timeout()).count();
    bool stuck = false;
    {
        std::unique_lock<std::mutex> lock(state->lock);
        while (state->finished < threads && !stuck) {
            state->changed.wait_for(lock, std::chrono::milliseconds(20));
            const int64_t now = nowNs();
            for (unsigned t = 0; t < threads; ++t) {
                const int64_t since = state->inFlightSince[t];
                stuck = stuck || (since != 0 && now - since > timeoutNs);
            }
        }
    }
    if (stuck) {
        state->stop = true;
        for (std::thread& sender : senders) sender.detach();
        markCallAbandoned();
        return {false, run + ": " + noAnswerText(link.timeout()) + " to one of them, " +
                               std::to_string(state->answered) + " answered before"};
    }
    for (std::thread& sender : senders) sender.join();
    std::vector<double>& latenciesMs = state->latenciesMs;
    std::sort(latenciesMs.begin(), latenciesMs.end());

    char figures[160];
    snprintf(figures, sizeof(figures), "latency p50 %.2f ms, p99 %.2f ms, max %.2f ms",
             percentile(latenciesMs, 0.5), percentile(latenciesMs, 0.99),
             percentile(latenciesMs, 1.0));
    if (state->failures.empty()) {
        return {true, run + ", each " + statusText(android::OK) + "; " + figures};
    }
    unsigned failed = 0;
    std::vector<std::string> statuses;
    for (const auto& [status, count] : state->failures) {
        failed += count;
        statuses.push_back(std::to_string(count) + " got " + statusText(status));
    }
    return {false, run + ": expected each " + statusText(android::OK) + ", " +
                           std::to_string(failed) + " did not (" + joined(statuses, ", ") + "); " +
                           figures};
}
