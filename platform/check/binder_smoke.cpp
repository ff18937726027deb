// binder_smoke: a first check of Android's own libbinder (10 or 14) on the kernel's binder driver.
//
// A child process registers a BBinder with the context manager; the parent looks it up with
// checkService and makes one transaction to it, then asks it to stop. Run it where the driver
// and a servicemanager for the device are up (in the VM: `vndservicemanager /dev/vndbinder &`):
//
//   binder_smoke [DEVICE]     (default /dev/vndbinder, as the vendor libbinder opens)
//
// Exit status 0 when the round trip carried the values both ways.

#include <binder/Binder.h>
#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace android;

namespace {

const char kServiceName[] = "zelk.binder_smoke";
const char16_t kDescriptor[] = u"zelk.IBinderSmoke";
constexpr uint32_t kEcho = IBinder::FIRST_CALL_TRANSACTION;
constexpr uint32_t kStop = IBinder::FIRST_CALL_TRANSACTION + 1;

// Replies to kEcho with the value plus one, the text unchanged and the caller's pid as the driver
// saw it; kStop (one-way) ends the service process.
class SmokeService : public BBinder {
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                        uint32_t flags) override {
        if (code != kEcho && code != kStop) return BBinder::onTransact(code, data, reply, flags);
        if (!data.enforceInterface(String16(kDescriptor))) return PERMISSION_DENIED;
        // A one-way call: there is no reply to send first.
        if (code == kStop) _exit(0);
        const int32_t value = data.readInt32();
        const String16 text = data.readString16();
        reply->writeInt32(value + 1);
        reply->writeString16(text);
        reply->writeInt32(IPCThreadState::self()->getCallingPid());
        return NO_ERROR;
    }
};

void openDriver(const char* device) {
    ProcessState::initWithDriver(device);
}

[[noreturn]] void serve(const char* device) {
    openDriver(device);
    const sp<SmokeService> service = new SmokeService;
    const status_t added = defaultServiceManager()->addService(String16(kServiceName), service);
    if (added != NO_ERROR) {
        fprintf(stderr, "binder_smoke: service: addService failed: %d\n", added);
        _exit(3);
    }
    IPCThreadState::self()->joinThreadPool();
    _exit(4);
}

int fail(pid_t child, const char* what, status_t status) {
    fprintf(stderr, "binder_smoke: %s (status %d)\n", what, status);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* device = argc > 1 ? argv[1] : "/dev/vndbinder";

    // Before this process opens the driver: a binder connection does not survive fork().
    const pid_t child = fork();
    if (child < 0) {
        perror("binder_smoke: fork");
        return 1;
    }
    if (child == 0) serve(device);

    openDriver(device);
    const sp<IServiceManager> manager = defaultServiceManager();
    sp<IBinder> binder;
    // checkService does not wait; the child registers within moments of starting.
    for (int attempt = 0; attempt < 100 && binder == nullptr; ++attempt) {
        binder = manager->checkService(String16(kServiceName));
        if (binder == nullptr) usleep(50 * 1000);
    }
    if (binder == nullptr) return fail(child, "checkService found no service", NAME_NOT_FOUND);
    if (binder->localBinder() != nullptr) {
        return fail(child, "checkService returned a local object", UNKNOWN_ERROR);
    }

    Parcel data, reply;
    data.writeInterfaceToken(String16(kDescriptor));
    data.writeInt32(41);
    data.writeString16(String16("across the driver"));
    status_t status = binder->transact(kEcho, data, &reply);
    if (status != NO_ERROR) return fail(child, "echo transaction failed", status);
    const int32_t value = reply.readInt32();
    const String16 text = reply.readString16();
    const int32_t seenPid = reply.readInt32();
    if (value != 42 || text != String16("across the driver") || seenPid != getpid()) {
        fprintf(stderr, "binder_smoke: reply %d \"%s\" pid %d\n", value, String8(text).c_str(),
                seenPid);
        return fail(child, "echo reply carried the wrong values", BAD_VALUE);
    }
    printf("binder_smoke: echo from pid %d via %s: %d \"%s\", caller pid %d seen\n", child,
           device, value, String8(text).c_str(), seenPid);

    Parcel stopData;
    stopData.writeInterfaceToken(String16(kDescriptor));
    status = binder->transact(kStop, stopData, nullptr, IBinder::FLAG_ONEWAY);
    if (status != NO_ERROR) return fail(child, "stop transaction failed", status);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) {
        fprintf(stderr, "binder_smoke: service process ended with status 0x%x\n", wstatus);
        return 1;
    }
    printf("binder_smoke: ok\n");
    return 0;
}
