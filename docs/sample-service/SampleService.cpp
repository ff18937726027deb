// A "zelksvc" service as a vendor writes one: BnZelksvc decodes the requests, this class answers
// them. It registers with the manager of libbinder's default node and serves until killed,
// printing what it decoded, to compare with what the client sent.

#define LOG_TAG "zelksvc-sample"

#include <stdio.h>
#include <unistd.h>

#include <vector>

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <log/log.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "BnZelksvc.h"

namespace {

class SampleService : public BnZelksvc {
  public:
    // In the checker's form, to set beside the call its report names (the strings as they are:
    // a control byte or an embedded NUL shows as itself or cuts the line).
    void setAppInfo(unsigned int pid, android::String8 pkg_name, android::String8 ver) override {
        printf("[sample] setAppInfo(%u, \"%s\", \"%s\")\n", pid, pkg_name.c_str(), ver.c_str());
        fflush(stdout);
    }

    std::vector<float> getTemperatureValues() override { return {36.5f, 41.25f}; }
};

}  // namespace

int main() {
    android::sp<SampleService> service = new SampleService;
    const android::status_t status = android::defaultServiceManager()->addService(
            android::String16(kZelkServiceName), service);
    if (status != android::OK) {
        ALOGE("cannot register %s: status %d", kZelkServiceName, status);
        return 1;
    }
    printf("[sample] registered \"%s\" (pid %d)\n", kZelkServiceName, getpid());
    fflush(stdout);
    android::ProcessState::self()->startThreadPool();
    android::IPCThreadState::self()->joinThreadPool();
    return 0;
}
