#define LOG_TAG "zelksvc-server"

#include "BnZelksvc.h"

#include <vector>

#include <log/log.h>
#include <utils/String8.h>

#include "ZelksvcWire.h"

using android::Parcel;
using android::status_t;
using android::String8;

namespace {

// How each kind of request field is read; ZelksvcWire.h gives their order.
status_t readField(const Parcel& data, int32_t* value) {
    return data.readInt32(value);
}

status_t readField(const Parcel& data, String8* value) {
    return data.readString8(value);
}

}  // namespace

status_t BnZelksvc::onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    switch (code) {
        case SET_APP_INFO: {
            if (!data.enforceInterface(IZelksvc::descriptor)) return android::PERMISSION_DENIED;
            int32_t pid = 0;
            String8 pkg_name;
            String8 ver;
            const status_t status = zelksvc_wire::forEachAppInfoField(
                    pid, pkg_name, ver, [&data](auto& field) { return readField(data, &field); });
            if (status != android::OK) {
                // Each Android version names a short read differently (NOT_ENOUGH_DATA,
                // BAD_VALUE, UNEXPECTED_NULL): the caller sees one status for all of them.
                ALOGW("setAppInfo refused: a request of %zu bytes cut short or malformed (%d)",
                      data.dataSize(), status);
                return android::BAD_VALUE;
            }
            setAppInfo(static_cast<unsigned int>(pid), pkg_name, ver);
            return android::NO_ERROR;
        }
        case GET_TEMPERATURE_VALUES: {
            if (!data.enforceInterface(IZelksvc::descriptor)) return android::PERMISSION_DENIED;
            const std::vector<float> values = getTemperatureValues();
            // A caller in this process may pass no reply; the call is still made.
            if (reply == nullptr) return android::NO_ERROR;
            status_t status = reply->writeInt32(static_cast<int32_t>(values.size()));
            for (size_t i = 0; i < values.size() && status == android::OK; ++i) {
                status = reply->writeFloat(values[i]);
            }
            return status;
        }
        default:
            return BBinder::onTransact(code, data, reply, flags);
    }
}
