#include "FakeZelkService.h"

#include "IZelksvc.h"

namespace zelktest {

using android::Parcel;
using android::status_t;
using android::String8;

std::vector<uint8_t> parcelBytes(const Parcel& parcel) {
    return std::vector<uint8_t>(parcel.data(), parcel.data() + parcel.dataSize());
}

std::vector<AppInfo> FakeZelkService::received() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mReceived;
}

size_t FakeZelkService::transactionCount(uint32_t code) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mCounts.find(code);
    return it == mCounts.end() ? 0 : it->second;
}

std::vector<uint8_t> FakeZelkService::lastRequest(uint32_t code) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mLastRequest.find(code);
    return it == mLastRequest.end() ? std::vector<uint8_t>() : it->second;
}

uint32_t FakeZelkService::lastFlags(uint32_t code) const {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mLastFlags.find(code);
    return it == mLastFlags.end() ? 0 : it->second;
}

size_t FakeZelkService::rejectedCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRejected;
}

void FakeZelkService::setTemperatures(std::vector<float> values) {
    std::lock_guard<std::mutex> lock(mMutex);
    mTemperatures = std::move(values);
    mRawReply.reset();
}

void FakeZelkService::setRawTemperatureReply(std::vector<uint8_t> bytes) {
    std::lock_guard<std::mutex> lock(mMutex);
    mRawReply = std::move(bytes);
}

void FakeZelkService::setTransactStatus(status_t status) {
    std::lock_guard<std::mutex> lock(mMutex);
    mStatus = status;
}

status_t FakeZelkService::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                     uint32_t flags) {
    std::lock_guard<std::mutex> lock(mMutex);
    ++mCounts[code];
    mLastRequest[code] = parcelBytes(data);
    mLastFlags[code] = flags;
    if (code != IZelksvc::SET_APP_INFO && code != IZelksvc::GET_TEMPERATURE_VALUES) {
        return android::UNKNOWN_TRANSACTION;
    }
    if (!data.enforceInterface(IZelksvc::descriptor)) {
        ++mRejected;
        return android::PERMISSION_DENIED;
    }
    if (code == IZelksvc::SET_APP_INFO) {
        AppInfo info;
        info.pid = data.readInt32();
        String8 pkg_name;
        String8 ver;
        data.readString8(&pkg_name);
        data.readString8(&ver);
        info.pkg_name = pkg_name.c_str();
        info.ver = ver.c_str();
        mReceived.push_back(info);
        return mStatus;
    }
    if (mStatus != android::NO_ERROR) {
        // The driver carries a failed transaction's status back and none of its reply; in
        // process the reply would reach the caller all the same.
        return mStatus;
    }
    if (mRawReply) {
        // Parcel::setData() hands its source to memcpy even for no bytes, and an empty vector's
        // data() may be null: an empty reply is left as it is, empty.
        if (!mRawReply->empty()) reply->setData(mRawReply->data(), mRawReply->size());
    } else {
        reply->writeInt32(static_cast<int32_t>(mTemperatures.size()));
        for (float value : mTemperatures) reply->writeFloat(value);
    }
    return android::NO_ERROR;
}

}  // namespace zelktest
