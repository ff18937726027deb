// A "zelksvc" service for the ABI tests: a plain BBinder that speaks the wire protocol and keeps
// what it was sent. It knows the protocol, not the library, so the descriptor and the
// transaction codes are written out here.

#ifndef ZELK_ABI_RECORDING_ZELK_SERVICE_H
#define ZELK_ABI_RECORDING_ZELK_SERVICE_H

#include <stdint.h>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <utils/String16.h>
#include <utils/String8.h>

namespace zelkabi {

struct AppInfo {
    int32_t pid;
    std::string pkg_name;
    std::string ver;

    bool operator==(const AppInfo& other) const {
        return pid == other.pid && pkg_name == other.pkg_name && ver == other.ver;
    }
};

inline void PrintTo(const AppInfo& info, std::ostream* os) {
    *os << "{" << info.pid << ", " << info.pkg_name << ", " << info.ver << "}";
}

class RecordingZelkService : public android::BBinder {
  public:
    static constexpr uint32_t kSetAppInfo = 1;
    static constexpr uint32_t kGetTemperatureValues = 2;

    std::vector<AppInfo> received() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }

    void setTemperatures(std::vector<float> values) {
        std::lock_guard<std::mutex> lock(mMutex);
        mTemperatures = std::move(values);
    }

  protected:
    android::status_t onTransact(uint32_t code, const android::Parcel& data,
                                 android::Parcel* reply, uint32_t flags) override {
        if (code != kSetAppInfo && code != kGetTemperatureValues) {
            return android::BBinder::onTransact(code, data, reply, flags);
        }
        if (!data.enforceInterface(android::String16("Zelksvc"))) {
            return android::PERMISSION_DENIED;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (code == kSetAppInfo) {
            AppInfo info;
            info.pid = data.readInt32();
            android::String8 pkg_name;
            android::String8 ver;
            data.readString8(&pkg_name);
            data.readString8(&ver);
            info.pkg_name = pkg_name.c_str();
            info.ver = ver.c_str();
            mReceived.push_back(std::move(info));
            return android::NO_ERROR;
        }
        reply->writeInt32(static_cast<int32_t>(mTemperatures.size()));
        for (float value : mTemperatures) reply->writeFloat(value);
        return android::NO_ERROR;
    }

  private:
    mutable std::mutex mMutex;
    std::vector<AppInfo> mReceived;
    std::vector<float> mTemperatures;
};

}  // namespace zelkabi

#endif  // ZELK_ABI_RECORDING_ZELK_SERVICE_H
