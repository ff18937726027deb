// The cost of one perf_hint_zelk call against the platform work it cannot avoid. The switch
// property is read once per process, so this program is built once per state of the switch:
//   zelk_bench_hint_off   the hint against its one log line
//   zelk_bench_hint_on    a delivered hint against DirectHint (see DirectHint.h)
// Every log line goes to a logger that discards it, for the library and the baselines alike.

#include <android/log.h>
#include <benchmark/benchmark.h>
#include <cutils/properties.h>

#include "BenchZelkService.h"
#include "DirectHint.h"
#include "IZelksvc.h"

namespace zelkbench {
namespace {

// Before the first hint, for the library reads the switch on its first call.
const android::sp<BenchZelkService> gService = [] {
    if (ZELK_BENCH_SWITCH_ON) property_set("ro.vendor.zelk.enable", "true");
    return benchService();
}();

#if !ZELK_BENCH_SWITCH_ON
void baseSwitchOff(benchmark::State& state) {
    for (auto _ : state) {
        __android_log_print(ANDROID_LOG_INFO, kClientTag, "inside perf_hint_zelk");
    }
}

void libSwitchOff(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(perf_hint_zelk(0, kHintInfo));
    }
    if (gService->deliveredCount() != 0) state.SkipWithError("the switch was on");
}

BENCHMARK(baseSwitchOff)->Name("base/hint/switch_off");
BENCHMARK(libSwitchOff)->Name("lib/hint/switch_off");
#else

// Fails the benchmark unless every iteration reached the service.
void expectDelivered(benchmark::State& state, uint64_t before) {
    if (gService->deliveredCount() - before != static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("a hint did not reach the service");
    }
}

void baseDelivered(benchmark::State& state) {
    const DirectHint hint;
    const uint64_t before = gService->deliveredCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(hint.deliver());
    }
    expectDelivered(state, before);
}

void libDelivered(benchmark::State& state) {
    const uint64_t before = gService->deliveredCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(perf_hint_zelk(0, kHintInfo));
    }
    expectDelivered(state, before);
}

BENCHMARK(baseDelivered)->Name("base/hint/delivered");
BENCHMARK(libDelivered)->Name("lib/hint/delivered");
#endif

}  // namespace
}  // namespace zelkbench
