#include "PrintingZelkService.h"

#include <binder/Parcel.h>
#include <utils/String8.h>

#include "IZelksvc.h"

using android::Parcel;
using android::status_t;
using android::String16;
using android::String8;

namespace {
// The service side speaks the protocol on its own: it does not link the client library.
const String16 kDescriptor("Zelksvc");
}  // namespace

status_t PrintingZelkService::onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                                         uint32_t flags) {
    const char* mode = (flags & FLAG_ONEWAY) ? "one-way" : "synchronous";
    if (code != IZelksvc::SET_APP_INFO && code != IZelksvc::GET_TEMPERATURE_VALUES) {
        fprintf(mOut, "[zelksvc] unknown transaction %u\n", code);
        return android::UNKNOWN_TRANSACTION;
    }
    if (!data.enforceInterface(kDescriptor)) {
        fprintf(mOut, "[zelksvc] transaction %u rejected: wrong interface token\n", code);
        return android::PERMISSION_DENIED;
    }
    if (code == IZelksvc::SET_APP_INFO) {
        const int32_t pid = data.readInt32();
        String8 pkg_name;
        String8 ver;
        data.readString8(&pkg_name);
        data.readString8(&ver);
        fprintf(mOut, "[zelksvc] SET_APP_INFO (%s): pid %d, pkg_name \"%s\", ver \"%s\"\n", mode,
                pid, pkg_name.c_str(), ver.c_str());
        return android::NO_ERROR;
    }
    fprintf(mOut, "[zelksvc] GET_TEMPERATURE_VALUES (%s): serving %zu values\n", mode,
            mTemperatures.size());
    reply->writeInt32(static_cast<int32_t>(mTemperatures.size()));
    for (float value : mTemperatures) reply->writeFloat(value);
    return android::NO_ERROR;
}
