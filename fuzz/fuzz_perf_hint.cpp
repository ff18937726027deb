// perf_hint_zelk with any info string (the input up to its first NUL), with the switch on and a
// service published. The result and what reaches the service must be as documented: fields split
// at "/" with empty ones dropped; fewer than four, or the Bluetooth package, give 0 and send
// nothing; otherwise -1, and the service receives exactly one request holding the package, the
// version and the pid (atoi's rules, clamped to the int range).

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <cutils/properties.h>
#include <hostservicemanager/HostServiceManager.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "FakeZelkService.h"
#include "FuzzCheck.h"
#include "IZelksvc.h"
#include "LogCapture.h"

namespace {

using android::Parcel;
using android::sp;
using android::status_t;

// Keeps only the last request and a count, so that memory stays flat over millions of runs.
// Every request must be well-formed, with nothing after the version.
class LastRequestService : public android::BBinder {
  public:
    size_t count() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCount;
    }
    zelktest::AppInfo last() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLast;
    }

  protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel*, uint32_t) override {
        FUZZ_CHECK(code == IZelksvc::SET_APP_INFO);
        FUZZ_CHECK(data.enforceInterface(IZelksvc::descriptor));
        int32_t pid = 0;
        android::String8 pkg_name;
        android::String8 ver;
        FUZZ_CHECK(data.readInt32(&pid) == android::NO_ERROR);
        FUZZ_CHECK(data.readString8(&pkg_name) == android::NO_ERROR);
        FUZZ_CHECK(data.readString8(&ver) == android::NO_ERROR);
        FUZZ_CHECK(data.dataAvail() == 0);
        std::lock_guard<std::mutex> lock(mMutex);
        ++mCount;
        mLast = zelktest::AppInfo{pid, pkg_name.c_str(), ver.c_str()};
        return android::NO_ERROR;
    }

  private:
    mutable std::mutex mMutex;
    size_t mCount = 0;
    zelktest::AppInfo mLast{};
};

sp<LastRequestService> gService;

std::vector<std::string> nonEmptyFields(const std::string& info) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= info.size()) {
        size_t end = info.find('/', start);
        if (end == std::string::npos) end = info.size();
        if (end > start) fields.push_back(info.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

int32_t clampedPid(const std::string& field) {
    const long long value = strtoll(field.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const zelktest::QuietLog quiet;
    // Before the first hint, which reads the switch once.
    property_set("ro.vendor.zelk.enable", "true");
    gService = new LastRequestService();
    android::host::installServiceManager()->addService(android::String16(kZelkServiceName),
                                                       gService);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string info(std::string(reinterpret_cast<const char*>(data), size).c_str());
    const size_t before = gService->count();
    const int result = perf_hint_zelk(0, info.c_str());

    const std::vector<std::string> fields = nonEmptyFields(info);
    if (fields.size() < 4 || fields[0] == "com.android.bluetooth") {
        FUZZ_CHECK(result == 0);
        FUZZ_CHECK(gService->count() == before);
        return 0;
    }
    FUZZ_CHECK(result == -1);
    FUZZ_CHECK(gService->count() == before + 1);
    const zelktest::AppInfo sent{clampedPid(fields[3]), fields[0], fields[2]};
    FUZZ_CHECK(gService->last() == sent);
    return 0;
}
