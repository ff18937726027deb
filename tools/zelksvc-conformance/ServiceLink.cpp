#include "ServiceLink.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <memory>

#include <binder/IServiceManager.h>
#include <utils/String16.h>

#include "WireGolden.h"

using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;

namespace {

// The node as libbinder's ProcessState picks it: the vendor variant (__ANDROID_VNDK__, which
// Soong defines for a vendor module) opens /dev/vndbinder, the core one /dev/binder. The Linux
// build names its shape's node.
#if defined(ZELK_BINDER_NODE)
constexpr char kBinderDriverNode[] = ZELK_BINDER_NODE;
#elif defined(__ANDROID_VNDK__)
constexpr char kBinderDriverNode[] = "/dev/vndbinder";
#else
constexpr char kBinderDriverNode[] = "/dev/binder";
#endif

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

std::optional<std::string> binderDriverProblem() {
    // Opened as ProcessState opens it, so that a missing node, its mode and an SELinux rule all
    // show here.
    const auto problem = [](const char* node) -> std::optional<std::string> {
        const int fd = open(node, O_RDWR | O_CLOEXEC);
        if (fd < 0) return std::string(strerror(errno));
        close(fd);
        return std::nullopt;
    };
    const std::optional<std::string> own = problem(kBinderDriverNode);
    if (!own) return std::nullopt;
    const std::string ownText = std::string(kBinderDriverNode) + ": " + *own;
    // From Android 11 on, ProcessState turns to /dev/binder when it may not read its own node.
    constexpr char kFallback[] = "/dev/binder";
    if (zelktest::kBuildAndroidVersion < 11 || strcmp(kBinderDriverNode, kFallback) == 0 ||
        access(kBinderDriverNode, R_OK) == 0) {
        return ownText;
    }
    const std::optional<std::string> fallback = problem(kFallback);
    if (!fallback) return std::nullopt;
    return ownText + "; nor " + kFallback + ", which libbinder turns to then: " + *fallback;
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
