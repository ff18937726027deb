/*
 * Keeps a tally of lookups per service name and leaves the answers to the host registry, except
 * where a test bends them. Each lookup is counted before it is answered, so misses and forced
 * failures count too. The tallies share one mutex, while the switches are atomics read outside it.
 */
#include "RecordingServiceManager.h"

#include <utils/String8.h>

namespace zelktest {

using android::IBinder;
using android::sp;
using android::status_t;
using android::String16;
using android::String8;

void RecordingServiceManager::count(std::map<std::string, size_t>* counts,
                                    const String16& name) const {
    std::lock_guard<std::mutex> lock(mMutex);
    ++(*counts)[String8(name).c_str()];
}

sp<IBinder> RecordingServiceManager::getService(const String16& name) const {
    count(&mGets, name);
    if (mGetServiceFails) return nullptr;
    return HostServiceManager::getService(name);
}

sp<IBinder> RecordingServiceManager::checkService(const String16& name) const {
    count(&mChecks, name);
    sp<IBinder> found = HostServiceManager::checkService(name);
    // The null test comes first, so a miss leaves the removal armed for a later check. Of several
    // threads that find a service, exchange lets one alone disarm it and remove the name.
    if (found != nullptr && mVanishArmed.exchange(false)) {
        // The lookup is const; the removal it arms is the test's doing, not the registry's state.
        mVanished = const_cast<RecordingServiceManager*>(this)->removeService(name) ==
                    android::NO_ERROR;
    }
    return found;
}

size_t RecordingServiceManager::checkCount(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mChecks.find(name);
    return it == mChecks.end() ? 0 : it->second;
}

size_t RecordingServiceManager::getCount(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mGets.find(name);
    return it == mGets.end() ? 0 : it->second;
}

void RecordingServiceManager::resetCounts() {
    std::lock_guard<std::mutex> lock(mMutex);
    mChecks.clear();
    mGets.clear();
}

sp<RecordingServiceManager> installRecordingServiceManager() {
    // A function-local static is initialised once even when threads race here, and its strong
    // pointer keeps the registry alive between calls.
    static const sp<RecordingServiceManager> registry = [] {
        sp<RecordingServiceManager> sm = new RecordingServiceManager();
        android::host::setDefaultServiceManager(sm);
        return sm;
    }();
    return registry;
}

}  // namespace zelktest
