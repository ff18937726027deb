/*
 * The "zelksvc" wire protocol as both sides see it: the interface descriptor, the transaction
 * codes and the order of each request's fields. The client (libzelksvc) writes the fields in this
 * order and a service (BnZelksvc, server/) reads them in it; each side keeps its own Parcel calls.
 */

#ifndef ZELKSVC_ZELKSVC_WIRE_H
#define ZELKSVC_ZELKSVC_WIRE_H

#include <stdint.h>

#include <binder/IBinder.h>
#include <utils/Errors.h>

namespace zelksvc_wire {

// The interface descriptor, written as a String16 in every request's interface token.
inline constexpr char kDescriptor[] = "Zelksvc";

// The transaction codes. Both are synchronous (flags 0).
enum : uint32_t {
    // Request: interface token, then the fields of forEachAppInfoField. Reply: none.
    kSetAppInfo = android::IBinder::FIRST_CALL_TRANSACTION,
    // Request: interface token alone. Reply: int32 count N, then N floats, with no status word
    // before the count.
    kGetTemperatureValues,
};

// Calls `field` on setAppInfo's fields in the order they travel after the token: int32 pid,
// String8 package name, String8 version. Stops at the first status other than OK and returns it.
template <typename Int32, typename Text, typename Field>
android::status_t forEachAppInfoField(Int32& pid, Text& pkg_name, Text& ver, Field&& field) {
    android::status_t status = field(pid);
    if (status == android::OK) status = field(pkg_name);
    if (status == android::OK) status = field(ver);
    return status;
}

}  // namespace zelksvc_wire

#endif  // ZELKSVC_ZELKSVC_WIRE_H
