// Exact cost of the library's operations on the real driver, beside the bare platform work of
// each: client instructions (callgrind) and binder calls (BINDER_WRITE_READ ioctls).
//
//   valgrind --tool=callgrind zelk_cost_bench --switch on|off --iterations N
//
// Each operation runs N times between callgrind's ZERO_STATS and a DUMP_STATS_AT named after
// it, so every operation gets a profile of its own; outside valgrind the two requests do
// nothing. stdout gets one line per operation: its name and the binder calls of its N runs.
// bench/binder/cost.py takes the difference of two run lengths, so that the first run's extra
// work (lazy binding, first allocations, the switch read) cancels.
//
// "lib/X" is the library; "base/X" the bare platform work of X with names, values and the
// registry made ahead; "base+lines/X" the same plus the log lines X writes, issued directly
// with the same formats. Log lines go to a logger that drops them (liblog still formats them).
// With --switch on the property is set before the first hint; "no_service" runs before the
// services are started, the rest after.
//
// A delivered hint is measured in the three contexts a host makes it in, since Android 14's
// libbinder calls the driver more or less often in each (IPCThreadState::flushIfNeeded):
//   hint          on a plain thread, nothing held between hints: each hint's lookup makes the
//                 service's proxy anew and drops it at the end;
//   hint_held     the same, with the service's proxy held throughout (by the caller or anyone
//                 else in the process);
//   hint_serving  on a binder thread while it serves a call from another process (the hint made
//                 from a host's onTransact): Android's own service tool calls a local binder,
//                 whose onTransact runs the hints.

#include <android/log.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/android/binder.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <binder/Binder.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <cutils/properties.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "BenchServices.h"
#include "DirectHint.h"
#include "IZelksvc.h"
#include "LogCapture.h"

namespace {

using android::sp;
using android::String8;
using zelkbench::kClientTag;
using zelkbench::kHintPid;

// Every BINDER_WRITE_READ of the process: libbinder's calls into the driver go through the
// ioctl below, which counts them.
long gBinderCalls = 0;
using IoctlFunction = int (*)(int, unsigned long, void*);
const IoctlFunction gRealIoctl = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));

constexpr char kBluetoothInfo[] = "com.android.bluetooth/com.android.bluetooth/1.0/1002";

// The library's first line, as it writes it.
void firstLine() {
    __android_log_print(ANDROID_LOG_INFO, kClientTag, "inside perf_hint_zelk");
}

struct Operation {
    std::string name;
    // One run; false when it did not do its work (a hint not delivered, a lookup that failed).
    std::function<bool()> once;
};

// Runs `op` n times as a profile of its own, and prints its binder calls.
bool measure(const Operation& op, int n) {
    bool ok = true;
    const long calls = gBinderCalls;
    CALLGRIND_ZERO_STATS;
    for (int i = 0; i < n; ++i) ok &= op.once();
    CALLGRIND_DUMP_STATS_AT(op.name.c_str());
    printf("%s\t%ld\n", op.name.c_str(), gBinderCalls - calls);
    if (!ok) fprintf(stderr, "zelk_cost_bench: %s did not do its work\n", op.name.c_str());
    return ok;
}

bool hintIs(int expected, const char* info) {
    return perf_hint_zelk(0, info) == expected;
}

std::vector<Operation> switchOffOperations() {
    return {{"lib/hint_switch_off", [] { return hintIs(-1, zelkbench::kHintInfo); }},
            {"base+lines/hint_switch_off", [] {
                 firstLine();
                 return true;
             }}};
}

std::vector<Operation> noServiceOperations() {
    const auto sm = android::defaultServiceManager();
    const android::String16 name(kZelkServiceName);
    auto bare = [sm, name] { return sm->checkService(name) == nullptr; };
    return {{"lib/hint_no_service", [] { return hintIs(0, zelkbench::kHintInfo); }},
            {"base/hint_no_service", bare},
            {"base+lines/hint_no_service", [bare] {
                 firstLine();
                 const bool ok = bare();
                 __android_log_print(ANDROID_LOG_ERROR, kClientTag, "zelksvc not alive");
                 __android_log_print(ANDROID_LOG_ERROR, kClientTag,
                                     "zelksvc service not published!");
                 return ok;
             }}};
}

// A delivered hint, the library's and the bare work's, named for the context it runs in.
std::vector<Operation> hintOperations(const std::string& suffix) {
    auto bare = std::make_shared<zelkbench::DirectHint>(/*logLines=*/false);
    auto logged = std::make_shared<zelkbench::DirectHint>(/*logLines=*/true);
    return {{"lib/hint" + suffix, [] { return hintIs(-1, zelkbench::kHintInfo); }},
            {"base/hint" + suffix, [bare] { return bare->deliver(); }},
            {"base+lines/hint" + suffix, [logged] { return logged->deliver(); }}};
}

std::vector<Operation> servedOperations() {
    const sp<android::IBinder> binder = zelkbench::lookUp(kZelkServiceName);
    const sp<IZelksvc> held = IZelksvc::asInterface(binder);
    const String8 package(zelkbench::kHintPackage), version(zelkbench::kHintVersion);
    std::vector<Operation> ops{
            {"lib/hint_bluetooth", [] { return hintIs(0, kBluetoothInfo); }},
            {"base+lines/hint_bluetooth", [] {
                 firstLine();
                 return true;
             }},
            {"lib/set_app_info", [held, package, version] {
                 held->setAppInfo(kHintPid, package, version);
                 return true;
             }},
            {"base/set_app_info",
             [binder, package, version] {
                 return zelkbench::directSetAppInfo(binder, package, version);
             }},
            {"base+lines/set_app_info", [binder, package, version] {
                 __android_log_print(ANDROID_LOG_INFO, kClientTag,
                                     "zelksvc: pid %i, pkg_name %s, ver %s", kHintPid,
                                     package.c_str(), version.c_str());
                 return zelkbench::directSetAppInfo(binder, package, version);
             }}};
    for (int count : zelkbench::kTemperatureCounts) {
        const sp<android::IBinder> service =
                zelkbench::lookUp(zelkbench::temperatureService(count));
        const size_t expected = static_cast<size_t>(count);
        const sp<IZelksvc> intf = IZelksvc::asInterface(service);
        const std::string n = std::to_string(count);
        ops.push_back({"lib/temperature/" + n, [intf, expected] {
                           return intf->getTemperatureValues().size() == expected;
                       }});
        ops.push_back({"base/temperature/" + n, [service, expected] {
                           return zelkbench::directTemperatures(service).size() == expected;
                       }});
    }
    return ops;
}

// The local binder whose onTransact measures operation CODE - FIRST_CALL_TRANSACTION, on the
// binder thread that serves the call.
class ServingRunner : public android::BBinder {
  public:
    ServingRunner(std::vector<Operation> ops, int n) : mOps(std::move(ops)), mN(n) {}
    bool ok() const { return mOk; }
    // Android 10's service tool calls only a binder that names its interface.
    const android::String16& getInterfaceDescriptor() const override { return mDescriptor; }

  protected:
    android::status_t onTransact(uint32_t code, const android::Parcel& data,
                                 android::Parcel* reply, uint32_t flags) override {
        const uint32_t index = code - FIRST_CALL_TRANSACTION;
        if (code < FIRST_CALL_TRANSACTION || index >= mOps.size()) {
            return BBinder::onTransact(code, data, reply, flags);
        }
        if (!measure(mOps[index], mN)) mOk = false;
        return android::NO_ERROR;
    }

  private:
    const std::vector<Operation> mOps;
    const int mN;
    const android::String16 mDescriptor{"zelk.cost.ServingRunner"};
    std::atomic<bool> mOk{true};
};

constexpr char kServingName[] = "zelk.cost.serving";

// `service call NAME CODE`, Android's own tool, in a process of its own; its output is dropped
// (stdout is the figures'). True when it ended with status 0.
bool callFromAnotherProcess(uint32_t code) {
    const std::string codeText = std::to_string(code);
    const char* argv[] = {ZELK_SERVICE_TOOL, "call", kServingName, codeText.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv),
                                  environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        fprintf(stderr, "zelk_cost_bench: cannot start %s: %s\n", argv[0], strerror(error));
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "zelk_cost_bench: %s call %s %s failed (wait status %d)\n", argv[0],
                kServingName, codeText.c_str(), status);
        return false;
    }
    return true;
}

// Measures each of `ops` on this process's binder thread, while it serves a call. The pool is
// that one thread (no more threads asked for): nothing else of the process calls the driver
// while the operations run.
bool measureWhileServing(std::vector<Operation> ops, int n) {
    const size_t count = ops.size();
    const sp<ServingRunner> runner = new ServingRunner(std::move(ops), n);
    if (android::defaultServiceManager()->addService(android::String16(kServingName), runner) !=
        android::NO_ERROR) {
        fprintf(stderr, "zelk_cost_bench: cannot register %s\n", kServingName);
        return false;
    }
    android::ProcessState::self()->setThreadPoolMaxThreadCount(0);
    android::ProcessState::self()->startThreadPool();
    for (size_t i = 0; i < count; ++i) {
        if (!callFromAnotherProcess(android::IBinder::FIRST_CALL_TRANSACTION + i)) return false;
    }
    return runner->ok();
}

int usage() {
    fprintf(stderr, "usage: zelk_cost_bench --switch on|off --iterations N\n");
    return 2;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (request == BINDER_WRITE_READ) ++gBinderCalls;
    return gRealIoctl(fd, request, argument);
}

int main(int argc, char** argv) {
    if (argc != 5 || strcmp(argv[1], "--switch") != 0 || strcmp(argv[3], "--iterations") != 0) {
        return usage();
    }
    const bool on = strcmp(argv[2], "on") == 0;
    const int n = atoi(argv[4]);
    if ((!on && strcmp(argv[2], "off") != 0) || n <= 0) return usage();
    // Every line is dropped after liblog's formatting and dispatch, through the switch of the
    // liblog this build runs on.
    const zelktest::QuietLog quiet;

    bool ok = true;
    if (!on) {
        for (const Operation& op : switchOffOperations()) ok &= measure(op, n);
        return ok ? 0 : 1;
    }
    property_set("ro.vendor.zelk.enable", "true");
    for (const Operation& op : noServiceOperations()) ok &= measure(op, n);
    const auto services = zelkbench::startAllServices(/*threads=*/1);
    {
        // The service's proxy held throughout the held-interface calls (which hold it too).
        std::vector<Operation> held = hintOperations("_held");
        const std::vector<Operation> served = servedOperations();
        held.insert(held.end(), served.begin(), served.end());
        for (const Operation& op : held) ok &= measure(op, n);
    }
    // Nothing holds the service's proxy between these hints.
    for (const Operation& op : hintOperations("")) ok &= measure(op, n);
    // Last: from here on the process has a binder thread.
    ok &= measureWhileServing(hintOperations("_serving"), n);
    return ok ? 0 : 1;
}
