/*
 * Client side of the "zelksvc" system service, and the performance-hint entry point.
 *
 * libzelksvc.so is loaded by a host process that issues performance hints; the host calls
 * perf_hint_zelk() on every application activity start. Other modules in the process may use
 * the binder interface directly through getZelkServ().
 */

#ifndef ZELKSVC_IZELKSVC_H
#define ZELKSVC_IZELKSVC_H

// The binder headers use std::unique_ptr without including <memory> themselves.
#include <memory>

#include <stdint.h>

#include <string>
#include <vector>

#include <binder/IInterface.h>
#include <binder/IServiceManager.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "ZelksvcWire.h"

// Name under which the service is registered with the service manager.
inline constexpr char kZelkServiceName[] = "zelksvc";

// Binder interface of the "zelksvc" service (interface descriptor "Zelksvc").
//
// The two operations are declared ahead of the meta-interface members, which fixes the order of
// the virtual slots that modules built against this header rely on: destructor, onAsBinder,
// setAppInfo, getTemperatureValues, getInterfaceDescriptor.
class IZelksvc : public android::IInterface {
  public:
    // Transaction codes of the wire protocol (ZelksvcWire.h).
    enum {
        // Request: interface token, int32 pid, String8 package, String8 version. No reply.
        SET_APP_INFO = zelksvc_wire::kSetAppInfo,
        // Request: interface token. Reply: int32 count N, then N floats.
        GET_TEMPERATURE_VALUES = zelksvc_wire::kGetTemperatureValues,
    };

    // Reports an application to the service. The pid travels as an int32 with the same bits.
    virtual void setAppInfo(unsigned int pid, android::String8 pkg_name,
                            android::String8 ver) = 0;

    // Fetches the service's list of temperature values.
    virtual std::vector<float> getTemperatureValues() = 0;

    DECLARE_META_INTERFACE(Zelksvc);
};

// Performance-hint entry point. `info` is "package/process/version/pid". The first argument, and
// any further arguments a host passes, are ignored.
//   -1  the switch property is off, or the hint was delivered to the service
//    0  the hint was skipped: the Bluetooth application, a malformed info string, no service, or
//       a setAppInfo transaction that failed (logged with its status)
extern "C" int perf_hint_zelk(intptr_t, const char* info);

// Splits `text` at `delim` into non-empty tokens appended to `tokens`. Runs of delimiter
// characters are skipped one character at a time; a token ends where the whole delimiter
// string occurs.
extern "C" void tokenizePkgInfo(const char* text, std::string delim,
                                std::vector<std::string>* tokens);

// Reads the switch property ro.vendor.zelk.enable; the feature turns on when it is "true".
// A switch found on stays on for the life of the process.
void read_zelk_enabled();

// Whether `sm` currently knows the "zelksvc" service. Never waits.
bool checkSvcAlive(android::sp<android::IServiceManager> sm);

// The service's interface, or null when it is not registered. Nothing is cached: every call
// looks the service up afresh.
android::sp<IZelksvc> getZelkServ();

#endif  // ZELKSVC_IZELKSVC_H
