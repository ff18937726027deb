// A service registry over the host's own, which can make a service vanish between a caller's
// checkService() and its getService(): checkService() answers, then removes the name.

#ifndef ZELK_TESTS_VANISHING_SERVICE_MANAGER_H
#define ZELK_TESTS_VANISHING_SERVICE_MANAGER_H

#include <binder/IServiceManager.h>
#include <hostbinder/HostServiceManager.h>

#include <atomic>

namespace zelktest {

class VanishingServiceManager : public android::IServiceManager {
  public:
    VanishingServiceManager();

    android::sp<android::IBinder> getService(const android::String16& name) const override;
    // Answers as the registry does; when armed and the name is registered, it is then removed
    // and the registry disarms itself.
    android::sp<android::IBinder> checkService(const android::String16& name) const override;
    android::status_t addService(const android::String16& name,
                                 const android::sp<android::IBinder>& service,
                                 bool allowIsolated = false,
                                 int dumpsysFlags = DUMP_FLAG_PRIORITY_DEFAULT) override;
    android::Vector<android::String16> listServices(int dumpsysFlags) override;
    android::sp<android::IBinder> waitForService(const android::String16& name) override;
    bool isDeclared(const android::String16& name) override;

    android::status_t removeService(const android::String16& name);

    // The next checkService() that finds its name removes it after answering.
    void vanishAfterNextCheck() {
        mVanished = false;
        mVanishArmed = true;
    }
    // Whether an armed removal has happened since the last vanishAfterNextCheck().
    bool vanished() const { return mVanished; }

  protected:
    android::IBinder* onAsBinder() override { return nullptr; }

  private:
    android::sp<android::host::HostServiceManager> mRegistry;
    mutable std::atomic<bool> mVanishArmed{false};
    mutable std::atomic<bool> mVanished{false};
};

// Installs one VanishingServiceManager as the process's registry (before anything else asks for
// it) and returns it. Later calls return the same one.
android::sp<VanishingServiceManager> installVanishingServiceManager();

}  // namespace zelktest

#endif  // ZELK_TESTS_VANISHING_SERVICE_MANAGER_H
