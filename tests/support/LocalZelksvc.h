// A "zelksvc" implementation living in the test process, as a local service would: calls on it
// go straight to these methods, with no transaction.

#ifndef ZELK_TESTS_LOCAL_ZELKSVC_H
#define ZELK_TESTS_LOCAL_ZELKSVC_H

#include <mutex>
#include <vector>

#include <binder/IInterface.h>

#include "FakeZelkService.h"
#include "IZelksvc.h"

namespace zelktest {

class LocalZelksvc : public android::BnInterface<IZelksvc> {
  public:
    explicit LocalZelksvc(std::vector<float> temperatures = {})
        : mTemperatures(std::move(temperatures)) {}

    void setAppInfo(unsigned int pid, android::String8 pkg_name, android::String8 ver) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mReceived.push_back(AppInfo{static_cast<int32_t>(pid), pkg_name.c_str(), ver.c_str()});
    }

    std::vector<float> getTemperatureValues() override { return mTemperatures; }

    std::vector<AppInfo> received() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }

  private:
    const std::vector<float> mTemperatures;
    mutable std::mutex mMutex;
    std::vector<AppInfo> mReceived;
};

}  // namespace zelktest

#endif  // ZELK_TESTS_LOCAL_ZELKSVC_H
