/*
 * The service's side of the "zelksvc" interface: a service derives its class from BnZelksvc and
 * implements setAppInfo() and getTemperatureValues(); BnZelksvc's onTransact checks each
 * request's interface token, decodes it as libzelksvc encodes it and calls them.
 */

#ifndef ZELKSVC_SERVER_BN_ZELKSVC_H
#define ZELKSVC_SERVER_BN_ZELKSVC_H

#include <stdint.h>

#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <utils/Errors.h>

#include "IZelksvc.h"

class BnZelksvc : public android::BnInterface<IZelksvc> {
  public:
    // SET_APP_INFO and GET_TEMPERATURE_VALUES are decoded here; every other code, the platform's
    // interface transaction among them, goes to BBinder::onTransact (UNKNOWN_TRANSACTION for a
    // code it does not know). A request is refused before the implementation is called:
    //   PERMISSION_DENIED  an interface token that is not "Zelksvc" in this libbinder's layout,
    //                      as CHECK_INTERFACE refuses it
    //   BAD_VALUE          a SET_APP_INFO request cut short or with a malformed field (a String8
    //                      length that is negative or runs past the request's end)
    // Bytes after the last field are ignored, as the platform's Parcel readers do.
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags) override;
};

#endif  // ZELKSVC_SERVER_BN_ZELKSVC_H
