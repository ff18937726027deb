// A service registry that records the lookups a caller makes: the host layer's registry, with its
// two lookups counted.

#ifndef ZELK_TESTS_RECORDING_SERVICE_MANAGER_H
#define ZELK_TESTS_RECORDING_SERVICE_MANAGER_H

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include <binder/IServiceManager.h>
#include <hostservicemanager/HostServiceManager.h>

namespace zelktest {

class RecordingServiceManager : public android::host::HostServiceManager {
  public:
    android::sp<android::IBinder> getService(const android::String16& name) const override;
    android::sp<android::IBinder> checkService(const android::String16& name) const override;

    size_t checkCount(const std::string& name) const;
    size_t getCount(const std::string& name) const;
    void resetCounts();

    // While set, getService answers null for every name: the service went away between the
    // check and the fetch.
    void setGetServiceFails(bool fails) { mGetServiceFails = fails; }

    // The next checkService() that finds its name removes it after answering, so that the
    // service is really gone when the caller fetches it.
    void vanishAfterNextCheck() {
        mVanished = false;
        mVanishArmed = true;
    }
    // Whether an armed removal has happened since the last vanishAfterNextCheck().
    bool vanished() const { return mVanished; }

  private:
    void count(std::map<std::string, size_t>* counts, const android::String16& name) const;

    mutable std::mutex mMutex;
    mutable std::map<std::string, size_t> mChecks;
    mutable std::map<std::string, size_t> mGets;
    std::atomic<bool> mGetServiceFails{false};
    mutable std::atomic<bool> mVanishArmed{false};
    mutable std::atomic<bool> mVanished{false};
};

// Installs one RecordingServiceManager as the process's registry (before anything else asks
// for it) and returns it. Later calls return the same one.
android::sp<RecordingServiceManager> installRecordingServiceManager();

}  // namespace zelktest

#endif  // ZELK_TESTS_RECORDING_SERVICE_MANAGER_H
