#include "DirectHint.h"

#include <android/log.h>
#include <binder/IBinder.h>
#include <binder/Parcel.h>

#include "IZelksvc.h"

namespace zelkbench {

using android::IBinder;
using android::Parcel;
using android::sp;

DirectHint::DirectHint(bool logLines)
    : mLogLines(logLines),
      mServiceManager(android::defaultServiceManager()),
      mServiceName(kZelkServiceName),
      mPackage(kHintPackage),
      mProcess(kHintProcess),
      mVersion(kHintVersion) {}

void DirectHint::logLines() const {
    __android_log_print(ANDROID_LOG_INFO, kClientTag, "inside perf_hint_zelk");
    __android_log_print(ANDROID_LOG_INFO, kClientTag,
                        "'activity start' pid:%i, pkg_name:%s, proc_name:%s, ver:%s", kHintPid,
                        mPackage.c_str(), mProcess.c_str(), mVersion.c_str());
    __android_log_print(ANDROID_LOG_INFO, kClientTag, "zelksvc: pid %i, pkg_name %s, ver %s",
                        kHintPid, mPackage.c_str(), mVersion.c_str());
}

bool DirectHint::deliver() const {
    if (mServiceManager->checkService(mServiceName) == nullptr) return false;
    // The library's own lookup, getService included (deprecated from Android 11 for its 5 s poll).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    sp<IBinder> binder = mServiceManager->getService(mServiceName);
#pragma GCC diagnostic pop
    if (binder == nullptr) return false;
    if (mLogLines) logLines();
    return directSetAppInfo(binder, mPackage, mVersion);
}

bool directSetAppInfo(const sp<IBinder>& binder, const android::String8& package,
                      const android::String8& version) {
    Parcel data;
    Parcel reply;
    data.writeInterfaceToken(IZelksvc::descriptor);
    data.writeInt32(kHintPid);
    data.writeString8(package);
    data.writeString8(version);
    return binder->transact(IZelksvc::SET_APP_INFO, data, &reply, 0) == android::NO_ERROR;
}

std::vector<float> directTemperatures(const sp<IBinder>& binder) {
    Parcel data;
    Parcel reply;
    data.writeInterfaceToken(IZelksvc::descriptor);
    binder->transact(IZelksvc::GET_TEMPERATURE_VALUES, data, &reply, 0);
    const int32_t count = reply.readInt32();
    if (count <= 0) return {};
    const void* raw = reply.readInplace(static_cast<size_t>(count) * sizeof(float));
    if (raw == nullptr) return {};
    // Values sit in whole 32-bit slots of a malloc'd buffer, so they are aligned as floats.
    // The range constructor of a vector of floats is a single memcpy, with no zeroing first.
    const auto* first = static_cast<const float*>(raw);
    return std::vector<float>(first, first + count);
}

}  // namespace zelkbench
