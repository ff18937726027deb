#include "ServiceLink.h"

#include <stdio.h>

#include <memory>

#include <binder/IServiceManager.h>
#include <utils/String16.h>

using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;

namespace {

// What a call leaves behind; shared with the worker, which may outlive the caller.
struct CallState {
    status_t status = android::UNKNOWN_ERROR;
    Parcel reply;
};

}  // namespace

Bytes bytesOf(const Parcel& parcel) {
    return Bytes(parcel.data(), parcel.data() + parcel.dataSize());
}

void setParcelBytes(Parcel* parcel, const Bytes& bytes) {
    if (!bytes.empty()) parcel->setData(bytes.data(), bytes.size());
}

ServiceLink::ServiceLink(sp<IBinder> service, std::chrono::milliseconds timeout)
    : mService(std::move(service)), mRunner(timeout) {}

status_t ServiceLink::send(uint32_t code, const Bytes& request, Bytes* reply, uint32_t flags) {
    auto data = std::make_shared<Bytes>(request);
    return send(
            code, [data](Parcel* parcel) { setParcelBytes(parcel, *data); }, request.size(), reply,
            flags);
}

status_t ServiceLink::send(uint32_t code, const std::function<void(Parcel*)>& write, size_t size,
                           Bytes* reply, uint32_t flags) {
    if (mNoAnswer) return kNoAnswerStatus;
    auto state = std::make_shared<CallState>();
    const bool answered = mRunner.run([state, service = mService, code, flags, write] {
        Parcel data;
        write(&data);
        state->status = service->transact(code, data, &state->reply, flags);
    });
    if (!answered) {
        mNoAnswer = noAnswerText(timeout()) + " (" + codeText(code) + ", a " +
                    std::to_string(size) + "-byte request)";
        return kNoAnswerStatus;
    }
    if (reply != nullptr) {
        *reply = bytesOf(state->reply);
    }
    return state->status;
}

std::optional<std::string> ServiceLink::takeNoAnswer() {
    std::optional<std::string> detail = std::move(mNoAnswer);
    mNoAnswer.reset();
    return detail;
}

std::string codeText(uint32_t code) {
    char text[24];
    snprintf(text, sizeof(text), code > IBinder::LAST_CALL_TRANSACTION ? "code 0x%x" : "code %u",
             code);
    return text;
}

std::string noAnswerText(std::chrono::milliseconds timeout) {
    return "no answer within " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " s";
}

bool lookUpService(const std::string& name, std::chrono::milliseconds timeout,
                   sp<IBinder>* service) {
    auto found = std::make_shared<sp<IBinder>>();
    DeadlineRunner runner(timeout);
    // defaultServiceManager() itself waits for a context manager, a second at a time.
    const bool answered = runner.run([found, name] {
        *found = android::defaultServiceManager()->checkService(android::String16(name.c_str()));
    });
    if (answered) *service = *found;
    return answered;
}
