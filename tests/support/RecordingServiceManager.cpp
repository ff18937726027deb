#include "RecordingServiceManager.h"

#include <utils/String8.h>

namespace zelktest {

using android::IBinder;
using android::sp;
using android::status_t;
using android::String16;
using android::String8;

RecordingServiceManager::RecordingServiceManager()
    : mRegistry(new android::host::HostServiceManager()) {}

void RecordingServiceManager::count(std::map<std::string, size_t>* counts,
                                    const String16& name) const {
    std::lock_guard<std::mutex> lock(mMutex);
    ++(*counts)[String8(name).c_str()];
}

sp<IBinder> RecordingServiceManager::getService(const String16& name) const {
    count(&mGets, name);
    if (mGetServiceFails) return nullptr;
    return mRegistry->getService(name);
}

sp<IBinder> RecordingServiceManager::checkService(const String16& name) const {
    count(&mChecks, name);
    sp<IBinder> found = mRegistry->checkService(name);
    if (found != nullptr && mVanishArmed.exchange(false)) {
        mVanished = mRegistry->removeService(name) == android::NO_ERROR;
    }
    return found;
}

status_t RecordingServiceManager::addService(const String16& name, const sp<IBinder>& service,
                                             bool allowIsolated, int dumpsysFlags) {
    return mRegistry->addService(name, service, allowIsolated, dumpsysFlags);
}

android::Vector<String16> RecordingServiceManager::listServices(int dumpsysFlags) {
    return mRegistry->listServices(dumpsysFlags);
}

status_t RecordingServiceManager::removeService(const String16& name) {
    return mRegistry->removeService(name);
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
    static const sp<RecordingServiceManager> registry = [] {
        sp<RecordingServiceManager> sm = new RecordingServiceManager();
        android::host::setDefaultServiceManager(sm);
        return sm;
    }();
    return registry;
}

}  // namespace zelktest
