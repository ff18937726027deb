// The process's default registry, installed through libbinder's own static. Every case runs its
// body in a forked child (gtest's "fast" death-test style), so each starts before the first
// defaultServiceManager() call whatever the order, and the parent never touches the registry.

#include <hostservicemanager/HostServiceManager.h>

#include <binder/Binder.h>
#include <utils/String16.h>

#include <gtest/gtest.h>

#include "ChildCheck.h"

#include <stdio.h>
#include <unistd.h>

#include <mutex>
#include <vector>

using android::BBinder;
using android::defaultServiceManager;
using android::IBinder;
using android::IServiceManager;
using android::NO_ERROR;
using android::sp;
using android::String16;
using android::host::HostServiceManager;

namespace {

// A registry that records what callers look up, the way tests of the client library use it.
class RecordingServiceManager : public HostServiceManager {
public:
    sp<IBinder> getService(const String16& name) const override {
        record(name);
        return HostServiceManager::getService(name);
    }
    sp<IBinder> checkService(const String16& name) const override {
        record(name);
        return HostServiceManager::checkService(name);
    }
    std::vector<String16> lookups() const {
        std::lock_guard<std::mutex> lock(mLookupsLock);
        return mLookups;
    }

private:
    void record(const String16& name) const {
        std::lock_guard<std::mutex> lock(mLookupsLock);
        mLookups.push_back(name);
    }

    mutable std::mutex mLookupsLock;
    mutable std::vector<String16> mLookups;
};

// Without an installed registry, defaultServiceManager() is libbinder's own proxy for the context
// manager, the same one on every call. With no driver behind it, it finds nothing and registers
// nothing (a registration reported as done would be lost silently).
void noRegistryChild() {
    const sp<IServiceManager> sm = defaultServiceManager();
    CHILD_CHECK(sm != nullptr);
    CHILD_CHECK(defaultServiceManager() == sm);

    sp<IBinder> service = new BBinder();
    CHILD_CHECK(sm->addService(String16("x"), service) != NO_ERROR);
    CHILD_CHECK(sm->checkService(String16("x")) == nullptr);
    _exit(0);
}

void installedRegistryChild() {
    sp<RecordingServiceManager> recorder = new RecordingServiceManager();
    android::host::setDefaultServiceManager(recorder);
    CHILD_CHECK(defaultServiceManager() == recorder);

    sp<IBinder> service = new BBinder();
    recorder->addService(String16("vendor.zelk"), service);
    // Android 11 deprecates getService for its 5 s poll; here it is the call under test.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    CHILD_CHECK(defaultServiceManager()->getService(String16("vendor.zelk")) == service);
#pragma GCC diagnostic pop
    CHILD_CHECK(defaultServiceManager()->checkService(String16("absent")) == nullptr);
    const std::vector<String16> expected = {String16("vendor.zelk"), String16("absent")};
    CHILD_CHECK(recorder->lookups() == expected);
    _exit(0);
}

TEST(DefaultServiceManagerTest, WithoutARegistryNothingIsFoundOrRegistered) {
    EXPECT_EXIT(noRegistryChild(), ::testing::ExitedWithCode(0), "");
}

TEST(DefaultServiceManagerTest, InstalledRegistrySeesTheLookups) {
    EXPECT_EXIT(installedRegistryChild(), ::testing::ExitedWithCode(0), "");
}

TEST(DefaultServiceManagerDeathTest, InstallingAfterFirstUseAborts) {
    EXPECT_DEATH(
            {
                defaultServiceManager();
                android::host::setDefaultServiceManager(new HostServiceManager());
            },
            // Android 10's message is the host layer's, later ones libbinder's own.
            "setDefaultServiceManager(\\(\\))? called after");
}

TEST(DefaultServiceManagerDeathTest, InstallingTwiceAborts) {
    EXPECT_DEATH(
            {
                android::host::setDefaultServiceManager(new HostServiceManager());
                android::host::setDefaultServiceManager(new HostServiceManager());
            },
            // Android 10's message is the host layer's, later ones libbinder's own.
            "setDefaultServiceManager(\\(\\))? called after");
}

TEST(DefaultServiceManagerDeathTest, InstallingNullAborts) {
    EXPECT_DEATH(android::host::setDefaultServiceManager(nullptr),
                 "setDefaultServiceManager: the registry is null");
}

}  // namespace
