/*
 * Serves the library's transactions inside the benchmark process, counting deliveries and
 * rejections and answering temperature calls from bytes that setTemperatureCount builds ahead, so
 * that work stays out of each call. The first benchService call quiets the log, fixes the heap
 * thresholds and registers the service; later calls return the same object.
 */
#include "BenchZelkService.h"

#include <hostservicemanager/HostServiceManager.h>
#include <malloc.h>
#include <string.h>
#include <utils/String16.h>

#include "IZelksvc.h"
#include "LogCapture.h"

namespace zelkbench {

using android::Parcel;
using android::status_t;

// Lays the reply out as an int32 count followed by that many floats, so 16 values take 4 + 64 = 68
// bytes. Values climb from 20.0 in steps of 0.5 to 51.5, then start again after 64 entries.
void BenchZelkService::setTemperatureCount(size_t count) {
    const int32_t count32 = static_cast<int32_t>(count);
    mTemperatureReply.assign(sizeof(count32) + count * sizeof(float), 0);
    memcpy(mTemperatureReply.data(), &count32, sizeof(count32));
    for (size_t i = 0; i < count; ++i) {
        const float value = 20.0f + static_cast<float>(i % 64) * 0.5f;
        memcpy(mTemperatureReply.data() + sizeof(count32) + i * sizeof(float), &value,
               sizeof(value));
    }
}

// The interface token is checked first because it precedes the arguments in the parcel. A wrong
// token or an unreadable pid counts as rejected; an unknown code changes neither counter.
status_t BenchZelkService::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                      uint32_t /*flags*/) {
    if (!data.enforceInterface(IZelksvc::descriptor)) {
        mRejected.fetch_add(1, std::memory_order_relaxed);
        return android::PERMISSION_DENIED;
    }
    switch (code) {
        case IZelksvc::SET_APP_INFO: {
            int32_t pid = 0;
            if (data.readInt32(&pid) != android::NO_ERROR) {
                mRejected.fetch_add(1, std::memory_order_relaxed);
                return android::BAD_VALUE;
            }
            mDelivered.fetch_add(1, std::memory_order_relaxed);
            return android::NO_ERROR;
        }
        case IZelksvc::GET_TEMPERATURE_VALUES:
            return reply->setData(mTemperatureReply.data(), mTemperatureReply.size());
        default:
            return android::UNKNOWN_TRANSACTION;
    }
}

namespace {

constexpr int kMmapThreshold = 64 << 20;
constexpr int kTrimThreshold = 256 << 20;

android::sp<BenchZelkService> publish() {
    // Static, so it lasts until the program exits rather than ending with this function.
    static const zelktest::QuietLog quiet;
    // glibc moves its mmap threshold as blocks come and go, so whether a large block costs
    // fresh pages would depend on which benchmark ran before. Fixed thresholds keep the heap
    // the same for the library and its baseline.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    android::sp<BenchZelkService> service = new BenchZelkService();
    android::host::installServiceManager()->addService(android::String16(kZelkServiceName),
                                                       service);
    return service;
}

}  // namespace

android::sp<BenchZelkService> benchService() {
    static const android::sp<BenchZelkService> service = publish();
    return service;
}

}  // namespace zelkbench
