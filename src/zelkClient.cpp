/*
 * libzelksvc: the performance-hint front end and the client of the "zelksvc" binder service.
 */

#define LOG_TAG "zelksvc-client"

#include "IZelksvc.h"
#include "ZelksvcWire.h"

#include <ctype.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>
#include <utility>

#include <binder/IBinder.h>
#include <binder/IInterface.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <cutils/properties.h>
#include <log/log.h>
#include <utils/Errors.h>
#include <utils/String16.h>
#include <utils/String8.h>
#include <utils/StrongPointer.h>

using android::IBinder;
using android::IServiceManager;
using android::Parcel;
using android::sp;
using android::String16;
using android::String8;

namespace {

constexpr char kEnableProperty[] = "ro.vendor.zelk.enable";
constexpr char kBluetoothPackage[] = "com.android.bluetooth";
constexpr char kInfoDelimiter[] = "/";

// Fields of the package-info string, in order.
enum InfoField { kPackage = 0, kProcess, kVersion, kPid, kInfoFieldCount };

// The switch: set once the property was found to be "true", never cleared.
std::atomic<uint8_t> zelk_enabled{0};
// Set once perf_hint_zelk has had the property read; the property is read once per process.
std::atomic<uint8_t> zelk_enabled_read{0};
std::once_flag zelk_enabled_once;

// atoi's rules (leading white space, an optional sign, digits up to the first non-digit, 0 when
// there are none), clamped to the int range instead of overflowing.
int parsePid(const char* text) {
    while (isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = (*text == '-');
        ++text;
    }
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    int64_t value = 0;
    for (; isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = std::min(value * 10 + (*text - '0'), limit);
    }
    return static_cast<int>(negative ? -value : value);
}

// Status of the last setAppInfo transaction a proxy sent on this thread. perf_hint_zelk reads it
// to tell a delivered hint from one whose transaction failed (for instance DEAD_OBJECT from a
// service that just died); setAppInfo itself has no result to carry it.
thread_local android::status_t tSetAppInfoStatus = android::OK;

// Readable name of a transaction status for the log.
const char* statusName(android::status_t status) {
    static constexpr struct {
        android::status_t status;
        const char* name;
    } kNames[] = {
            {android::DEAD_OBJECT, "DEAD_OBJECT"},
            {android::FAILED_TRANSACTION, "FAILED_TRANSACTION"},
            {android::UNKNOWN_TRANSACTION, "UNKNOWN_TRANSACTION"},
            {android::PERMISSION_DENIED, "PERMISSION_DENIED"},
            {android::BAD_VALUE, "BAD_VALUE"},
            {android::BAD_TYPE, "BAD_TYPE"},
            {android::NO_MEMORY, "NO_MEMORY"},
            {android::INVALID_OPERATION, "INVALID_OPERATION"},
            {android::UNKNOWN_ERROR, "UNKNOWN_ERROR"},
    };
    for (const auto& entry : kNames) {
        if (entry.status == status) return entry.name;
    }
    return "error";
}

// How each kind of request field is written; ZelksvcWire.h gives their order.
android::status_t writeField(Parcel* data, int32_t value) {
    return data->writeInt32(value);
}

android::status_t writeField(Parcel* data, const String8& value) {
    return data->writeString8(value);
}

// The service name as the registry takes it, converted once instead of on every lookup.
const String16& serviceName() {
    static const String16 name(kZelkServiceName);
    return name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Service proxy

class BpZelksvc : public android::BpInterface<IZelksvc> {
  public:
    explicit BpZelksvc(const sp<IBinder>& impl) : android::BpInterface<IZelksvc>(impl) {}

    void setAppInfo(unsigned int pid, String8 pkg_name, String8 ver) override {
        ALOGI("zelksvc: pid %i, pkg_name %s, ver %s", static_cast<int>(pid), pkg_name.c_str(),
              ver.c_str());
        Parcel data;
        Parcel reply;
        data.writeInterfaceToken(IZelksvc::descriptor);
        // The pid's bits travel as an int32.
        int32_t wirePid = static_cast<int32_t>(pid);
        zelksvc_wire::forEachAppInfoField(wirePid, pkg_name, ver, [&data](const auto& field) {
            return writeField(&data, field);
        });
        tSetAppInfoStatus = remote()->transact(SET_APP_INFO, data, &reply, 0);
    }

    std::vector<float> getTemperatureValues() override {
        Parcel data;
        Parcel reply;
        std::vector<float> values;
        data.writeInterfaceToken(IZelksvc::descriptor);
        remote()->transact(GET_TEMPERATURE_VALUES, data, &reply, 0);

        // The reply comes from another process: a negative count means no values, and a count
        // larger than the reply holds is cut to the values actually present.
        const int32_t count = reply.readInt32();
        if (count <= 0) return values;
        const size_t present = reply.dataAvail() / sizeof(float);
        const size_t wanted = std::min(static_cast<size_t>(count), present);
        // The values sit in consecutive 32-bit slots: one read takes them all, which costs a
        // single copy instead of a call per value.
        const auto* first = static_cast<const float*>(reply.readInplace(wanted * sizeof(float)));
        if (first != nullptr) values.assign(first, first + wanted);
        return values;
    }
};

// ---------------------------------------------------------------------------------------------
// Meta-interface members (declared by DECLARE_META_INTERFACE)
//
// Written out rather than through IMPLEMENT_META_INTERFACE: from Android 11 that macro's
// setDefaultImpl replaces a default implementation already set (its check is an assert, compiled
// out in release builds), where this interface keeps the first one and refuses the rest. The
// holder is the one the declaring macro chose: std::unique_ptr on Android 10, sp from Android 11.

// The same definition as the platform's macro makes.
const String16 IZelksvc::descriptor(zelksvc_wire::kDescriptor);
// decltype names the declared holder itself, so that the ABI's description sees that type.
decltype(IZelksvc::default_impl) IZelksvc::default_impl;

IZelksvc::IZelksvc() {}

IZelksvc::~IZelksvc() {}

const String16& IZelksvc::getInterfaceDescriptor() const {
    return descriptor;
}

sp<IZelksvc> IZelksvc::asInterface(const sp<IBinder>& obj) {
    if (obj == nullptr) return nullptr;
    const sp<android::IInterface> local = obj->queryLocalInterface(descriptor);
    if (local != nullptr) return sp<IZelksvc>(static_cast<IZelksvc*>(local.get()));
    return sp<IZelksvc>(new BpZelksvc(obj));
}

bool IZelksvc::setDefaultImpl(decltype(IZelksvc::default_impl) impl) {
    if (default_impl || !impl) return false;
    default_impl = std::move(impl);
    return true;
}

const decltype(IZelksvc::default_impl)& IZelksvc::getDefaultImpl() {
    return default_impl;
}

// ---------------------------------------------------------------------------------------------
// Service lookup

// The exported signature takes the pointer by value; the ABI keeps it so.
bool checkSvcAlive(sp<IServiceManager> sm) {  // NOLINT(performance-unnecessary-value-param)
    if (sm == nullptr) return false;
    return sm->checkService(serviceName()) != nullptr;
}

sp<IZelksvc> getZelkServ() {
    sp<IServiceManager> sm = android::defaultServiceManager();
    if (!checkSvcAlive(sm)) {
        ALOGE("zelksvc not alive");
        return nullptr;
    }
    // From Android 11 getService is deprecated for its 5 s poll. That bounded wait is what the
    // hint wants once checkService has seen the service, so the call stays. GCC's spelling of
    // the pragma, which clang honours too: the Android 10 builds also compile with g++.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    sp<IBinder> binder = sm->getService(serviceName());
#pragma GCC diagnostic pop
    if (binder == nullptr) {
        ALOGE("Failed to get zelksvc service");
        return nullptr;
    }
    return IZelksvc::asInterface(binder);
}

// ---------------------------------------------------------------------------------------------
// Package-info tokenizer

extern "C" void tokenizePkgInfo(const char* text, std::string delim,
                                std::vector<std::string>* tokens) {
    if (text == nullptr || tokens == nullptr) return;
    const std::string_view input(text);
    if (delim.empty()) {
        // Nothing can split the input: it is one token.
        if (!input.empty()) tokens->emplace_back(input);
        return;
    }
    // With a one-character delimiter (the hint's "/") both searches are for that character,
    // which the searches for a char do without a pass over the delimiter per character.
    const bool one_char = delim.size() == 1;
    std::string_view::size_type pos = 0;
    while (pos < input.size()) {
        // Skip any run of delimiter characters, then end the token at the whole delimiter.
        const auto start = one_char ? input.find_first_not_of(delim[0], pos)
                                    : input.find_first_not_of(delim, pos);
        if (start == std::string_view::npos) break;
        const auto end = one_char ? input.find(delim[0], start) : input.find(delim, start);
        const size_t length = end == std::string_view::npos ? end : end - start;
        tokens->emplace_back(input.substr(start, length));
        pos = end;
    }
}

// ---------------------------------------------------------------------------------------------
// Hint entry point

void read_zelk_enabled() {
    char value[PROPERTY_VALUE_MAX] = {};
    property_get(kEnableProperty, value, "false");
    if (memcmp(value, "true", sizeof("true")) == 0) {
        zelk_enabled.store(1, std::memory_order_release);
    }
}

extern "C" int perf_hint_zelk(intptr_t, const char* info) {
    ALOGI("inside perf_hint_zelk");
    if (zelk_enabled_read.load(std::memory_order_acquire) == 0) {
        // However many first hints race, the property is read exactly once.
        std::call_once(zelk_enabled_once, [] {
            read_zelk_enabled();
            zelk_enabled_read.store(1, std::memory_order_release);
        });
    }
    if (zelk_enabled.load(std::memory_order_acquire) != 1) return -1;

    std::vector<std::string> fields;
    fields.reserve(kInfoFieldCount);
    tokenizePkgInfo(info, kInfoDelimiter, &fields);
    if (fields.size() < kInfoFieldCount) {
        ALOGE("malformed package info");
        return 0;
    }
    const std::string& pkg_name = fields[kPackage];
    const std::string& ver = fields[kVersion];
    const int pid = parsePid(fields[kPid].c_str());

    if (strcmp(pkg_name.c_str(), kBluetoothPackage) == 0) return 0;

    sp<IZelksvc> service = getZelkServ();
    if (service == nullptr) {
        ALOGE("zelksvc service not published!");
        return 0;
    }
    ALOGI("'activity start' pid:%i, pkg_name:%s, proc_name:%s, ver:%s", pid, pkg_name.c_str(),
          fields[kProcess].c_str(), ver.c_str());
    // The String8 values are made only for a hint that is sent, straight into the call.
    tSetAppInfoStatus = android::OK;
    service->setAppInfo(static_cast<unsigned int>(pid), String8(pkg_name.c_str(), pkg_name.size()),
                        String8(ver.c_str(), ver.size()));
    // A hint whose transaction failed did not arrive, and is not reported as delivered. A local
    // service is called directly and leaves the status as it was set here.
    const android::status_t status = tSetAppInfoStatus;
    if (status != android::OK) {
        ALOGE("setAppInfo transaction failed: %s (%d)", statusName(status), status);
        return 0;
    }
    return -1;
}
