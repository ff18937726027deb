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
    sp<IBinder> binder = mServiceManager->getService(mServiceName);
    if (binder == nullptr) return false;
    if (mLogLines) logLines();
    Parcel data;
    Parcel reply;
    data.writeInterfaceToken(IZelksvc::descriptor);
    data.writeInt32(kHintPid);
    data.writeString8(mPackage);
    data.writeString8(mVersion);
    return binder->transact(IZelksvc::SET_APP_INFO, data, &reply, 0) == android::NO_ERROR;
}

}  // namespace zelkbench
