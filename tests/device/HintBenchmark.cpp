// The cost of one hint on a device, libzelksvc.so loaded by name as a host loads it, beside the
// baseline of the same run: a bare ping of the same service, one binder round trip. The ratio of
// the two is what the hint adds to a transaction: parsing, the lookup and the setAppInfo call.

#include <dlfcn.h>
#include <string.h>

#include <memory>  // Android 10's binder headers use it without including it

#include <benchmark/benchmark.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <cutils/properties.h>

#include "IZelksvc.h"

namespace {

constexpr char kHintInfo[] = "com.example.zelktest/com.example.zelktest/1.0/4242";

android::sp<android::IBinder> zelkService() {
    return android::defaultServiceManager()->checkService(android::String16(kZelkServiceName));
}

void BM_PingService(benchmark::State& state) {
    android::ProcessState::self()->startThreadPool();
    const android::sp<android::IBinder> service = zelkService();
    if (service == nullptr) {
        state.SkipWithError("zelksvc is not registered");
        return;
    }
    // A ping refused (by the policy) is no round trip to measure.
    if (service->pingBinder() != android::OK) {
        state.SkipWithError("zelksvc does not answer a ping");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(service->pingBinder());
    }
}
BENCHMARK(BM_PingService);

void BM_Hint(benchmark::State& state) {
    android::ProcessState::self()->startThreadPool();
    void* library = dlopen("libzelksvc.so", RTLD_NOW | RTLD_LOCAL);
    auto hint = library == nullptr ? nullptr
                                   : reinterpret_cast<int (*)(intptr_t, const char*)>(
                                             dlsym(library, "perf_hint_zelk"));
    if (hint == nullptr) {
        state.SkipWithError("libzelksvc.so or its perf_hint_zelk not found");
        return;
    }
    // A hint the switch turns away costs no transaction: the figure would say nothing.
    char enabled[PROPERTY_VALUE_MAX];
    property_get("ro.vendor.zelk.enable", enabled, "false");
    if (strcmp(enabled, "true") != 0) {
        state.SkipWithError("ro.vendor.zelk.enable is not true: the hint sends nothing");
        return;
    }
    if (zelkService() == nullptr || hint(0, kHintInfo) != -1) {
        state.SkipWithError("the hint is not delivered (zelksvc not registered)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(hint(0, kHintInfo));
    }
    dlclose(library);
}
BENCHMARK(BM_Hint);

}  // namespace

BENCHMARK_MAIN();
