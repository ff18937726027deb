// Delivered hints per second from 1, 2, 4 and 8 threads into one BenchZelkService (which takes
// no lock), for the library and for DirectHint, and the scaling of the platform parts a hint
// goes through, each alone: the log line, the registry lookups, defaultServiceManager() and a
// reference on the service object.

#include <android/log.h>
#include <benchmark/benchmark.h>
#include <binder/IServiceManager.h>
#include <cutils/properties.h>
#include <utils/String16.h>

#include "BenchZelkService.h"
#include "DirectHint.h"
#include "IZelksvc.h"

namespace zelkbench {
namespace {

using android::sp;

// Before the first hint, for the library reads the switch on its first call.
const sp<BenchZelkService> gService = [] {
    property_set("ro.vendor.zelk.enable", "true");
    return benchService();
}();

void hintsLibrary(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(perf_hint_zelk(0, kHintInfo));
    }
    state.SetItemsProcessed(state.iterations());
}

void hintsBaseline(benchmark::State& state) {
    const DirectHint hint;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hint.deliver());
    }
    state.SetItemsProcessed(state.iterations());
}

void partLogLine(benchmark::State& state) {
    for (auto _ : state) {
        __android_log_print(ANDROID_LOG_INFO, kClientTag, "inside perf_hint_zelk");
    }
    state.SetItemsProcessed(state.iterations());
}

void partLookups(benchmark::State& state) {
    const sp<android::IServiceManager> sm = android::defaultServiceManager();
    const android::String16 name(kZelkServiceName);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sm->checkService(name).get());
        benchmark::DoNotOptimize(sm->getService(name).get());
    }
    state.SetItemsProcessed(state.iterations());
}

void partServiceManager(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(android::defaultServiceManager().get());
    }
    state.SetItemsProcessed(state.iterations());
}

void partServiceReference(benchmark::State& state) {
    for (auto _ : state) {
        sp<android::IBinder> reference = gService;
        benchmark::DoNotOptimize(reference.get());
    }
    state.SetItemsProcessed(state.iterations());
}

// Each from 1, 2, 4 and 8 threads, in wall time.
void threads(benchmark::internal::Benchmark* benchmark) {
    for (int count : {1, 2, 4, 8}) benchmark->Threads(count);
    benchmark->UseRealTime();
}

BENCHMARK(hintsBaseline)->Name("base/threads/hints")->Apply(threads);
BENCHMARK(hintsLibrary)->Name("lib/threads/hints")->Apply(threads);
BENCHMARK(partLogLine)->Name("part/threads/log_line")->Apply(threads);
BENCHMARK(partLookups)->Name("part/threads/lookups")->Apply(threads);
BENCHMARK(partServiceManager)->Name("part/threads/service_manager")->Apply(threads);
BENCHMARK(partServiceReference)->Name("part/threads/service_reference")->Apply(threads);

}  // namespace
}  // namespace zelkbench
