/*
 * The in-process service registry, and its installation as the process's default.
 */

#define LOG_TAG "HostServiceManager"

#include <hostservicemanager/HostServiceManager.h>

#if ZELK_ANDROID_VERSION < 11
#include <private/binder/Static.h>
#endif

#include <log/log.h>
#include <utils/String8.h>

#include <errno.h>
#include <stdlib.h>

#include <atomic>

namespace android {
namespace host {

// ---------------------------------------------------------------------------------------------
// getService() bound

namespace {

constexpr std::chrono::milliseconds kDefaultGetServiceTimeout{100};
constexpr int64_t kTimeoutUnset = -1;

std::atomic<int64_t> gGetServiceTimeoutMs{kTimeoutUnset};

// The bound given by ZELK_HOST_GETSERVICE_TIMEOUT_MS, or the default when unset or malformed.
std::chrono::milliseconds timeoutFromEnvironment() {
    const char* text = getenv("ZELK_HOST_GETSERVICE_TIMEOUT_MS");
    if (text == nullptr || *text == '\0') return kDefaultGetServiceTimeout;
    char* end = nullptr;
    errno = 0;
    const long long ms = strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || ms < 0) {
        ALOGW("ignoring ZELK_HOST_GETSERVICE_TIMEOUT_MS=\"%s\": not a non-negative integer", text);
        return kDefaultGetServiceTimeout;
    }
    return std::chrono::milliseconds(ms);
}

}  // namespace

void setGetServiceTimeout(std::chrono::milliseconds timeout) {
    gGetServiceTimeoutMs.store(timeout.count() < 0 ? 0 : timeout.count());
}

std::chrono::milliseconds getServiceTimeout() {
    const int64_t ms = gGetServiceTimeoutMs.load();
    if (ms != kTimeoutUnset) return std::chrono::milliseconds(ms);
    static const std::chrono::milliseconds fromEnvironment = timeoutFromEnvironment();
    return fromEnvironment;
}

// ---------------------------------------------------------------------------------------------
// HostServiceManager

HostServiceManager::HostServiceManager() {}

HostServiceManager::~HostServiceManager() {}

IBinder* HostServiceManager::onAsBinder() {
    return nullptr;
}

sp<IBinder> HostServiceManager::checkService(const String16& name) const {
    std::shared_lock<std::shared_mutex> lock(mLock);
    auto it = mServices.find(name);
    return it != mServices.end() ? it->second.binder : nullptr;
}

// Waits on the reader lock: addService() notifies after it inserts under the writer lock, so a
// name added between the check and the wait is not missed. A registered name is answered at
// once, without reading the clock.
sp<IBinder> HostServiceManager::waitFor(const String16& name,
                                        std::optional<std::chrono::milliseconds> timeout) const {
    std::shared_lock<std::shared_mutex> lock(mLock);
    auto it = mServices.find(name);
    if (it != mServices.end()) return it->second.binder;
    sp<IBinder> found;
    const auto added = [&] {
        auto it = mServices.find(name);
        if (it == mServices.end()) return false;
        found = it->second.binder;
        return true;
    };
    if (timeout) {
        mAdded.wait_until(lock, std::chrono::steady_clock::now() + *timeout, added);
    } else {
        mAdded.wait(lock, added);
    }
    return found;
}

std::vector<String16> HostServiceManager::names() const {
    std::shared_lock<std::shared_mutex> lock(mLock);
    std::vector<String16> names;
    for (const auto& entry : mServices) names.push_back(entry.first);
    return names;
}

sp<IBinder> HostServiceManager::getService(const String16& name) const {
    return waitFor(name, getServiceTimeout());
}

status_t HostServiceManager::addService(const String16& name, const sp<IBinder>& service,
                                        bool /*allowIsolated*/, int dumpsysFlags) {
    if (service == nullptr) return BAD_VALUE;
    {
        std::unique_lock<std::shared_mutex> lock(mLock);
        mServices[name] = Entry{service, dumpsysFlags};
    }
    mAdded.notify_all();
    return NO_ERROR;
}

status_t HostServiceManager::removeService(const String16& name) {
    std::unique_lock<std::shared_mutex> lock(mLock);
    return mServices.erase(name) > 0 ? NO_ERROR : NAME_NOT_FOUND;
}

Vector<String16> HostServiceManager::listServices(int dumpsysFlags) {
    std::shared_lock<std::shared_mutex> lock(mLock);
    Vector<String16> names;
    for (const auto& [name, entry] : mServices) {
        if ((entry.dumpsysFlags & dumpsysFlags) != 0) names.push_back(name);
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// The process's registry

// Android 11 and later have the call themselves (it aborts when defaultServiceManager() came
// first, or on a second call). On Android 10, libbinder's defaultServiceManager() returns
// gDefaultServiceManager once it is set, and sets it (to its proxy for the context manager) on its
// first call otherwise; the lock orders both.
void setDefaultServiceManager(const sp<IServiceManager>& sm) {
    LOG_ALWAYS_FATAL_IF(sm == nullptr, "setDefaultServiceManager: the registry is null");
#if ZELK_ANDROID_VERSION >= 11
    android::setDefaultServiceManager(sm);
#else
    AutoMutex lock(gDefaultServiceManagerLock);
    LOG_ALWAYS_FATAL_IF(gDefaultServiceManager != nullptr,
                        "setDefaultServiceManager called after the default service manager was "
                        "set up (by defaultServiceManager() or an earlier "
                        "setDefaultServiceManager())");
    gDefaultServiceManager = sm;
#endif
}

sp<HostServiceManager> installServiceManager() {
    sp<HostServiceManager> sm = new HostServiceManager();
    host::setDefaultServiceManager(sm);
    return sm;
}

}  // namespace host
}  // namespace android
