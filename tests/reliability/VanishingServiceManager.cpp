#include "VanishingServiceManager.h"

namespace zelktest {

using android::IBinder;
using android::sp;
using android::status_t;
using android::String16;

VanishingServiceManager::VanishingServiceManager()
    : mRegistry(new android::host::HostServiceManager()) {}

sp<IBinder> VanishingServiceManager::getService(const String16& name) const {
    return mRegistry->getService(name);
}

sp<IBinder> VanishingServiceManager::checkService(const String16& name) const {
    sp<IBinder> found = mRegistry->checkService(name);
    if (found != nullptr && mVanishArmed.exchange(false)) {
        mVanished = mRegistry->removeService(name) == android::NO_ERROR;
    }
    return found;
}

status_t VanishingServiceManager::addService(const String16& name, const sp<IBinder>& service,
                                             bool allowIsolated, int dumpsysFlags) {
    return mRegistry->addService(name, service, allowIsolated, dumpsysFlags);
}

android::Vector<String16> VanishingServiceManager::listServices(int dumpsysFlags) {
    return mRegistry->listServices(dumpsysFlags);
}

sp<IBinder> VanishingServiceManager::waitForService(const String16& name) {
    return mRegistry->waitForService(name);
}

bool VanishingServiceManager::isDeclared(const String16& name) {
    return mRegistry->isDeclared(name);
}

status_t VanishingServiceManager::removeService(const String16& name) {
    return mRegistry->removeService(name);
}

sp<VanishingServiceManager> installVanishingServiceManager() {
    static const sp<VanishingServiceManager> registry = [] {
        sp<VanishingServiceManager> sm = new VanishingServiceManager();
        android::setDefaultServiceManager(sm);
        return sm;
    }();
    return registry;
}

}  // namespace zelktest
