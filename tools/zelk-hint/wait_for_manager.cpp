// zelk-wait-for-manager: waits until a context manager serves a binder device, so that the
// demo's service starts after its manager, as init starts them on a device.
//
//   zelk-wait-for-manager DEVICE SECONDS
//
// Until a process has become the context manager, the driver answers handle 0 with a dead
// reply; this pings it every 10 ms. (defaultServiceManager() would wait too, but a second at a
// time and, on Android 14, with a warning each time.) Exit status: 0 once the manager answers,
// 1 when SECONDS of wall time have passed first, 2 on a usage error.

#define LOG_TAG "zelk-wait-for-manager"

#include <binder/IBinder.h>
#include <binder/IPCThreadState.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <log/log.h>

#include <stdio.h>

#include <chrono>
#include <string>
#include <thread>

#include "ToolOptions.h"

int main(int argc, char** argv) {
    const std::optional<unsigned> seconds =
            argc == 3 ? parseCount(argv[2], 1, 3600) : std::nullopt;
    if (!seconds) {
        fprintf(stderr, "usage: zelk-wait-for-manager DEVICE SECONDS (1 to 3600)\n");
        return kUsageError;
    }
    android::ProcessState::initWithDriver(argv[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
    for (;;) {
        android::Parcel data, reply;
        if (android::IPCThreadState::self()->transact(0, android::IBinder::PING_TRANSACTION, data,
                                                      &reply, 0) == android::NO_ERROR) {
            return 0;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ALOGE("no context manager on %s after %u s", argv[1], *seconds);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
