// getTemperatureValues against the same transaction to the same service followed by one memcpy
// of the N floats out of the reply (directTemperatures): the difference is the library's
// decoding.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchZelkService.h"
#include "DirectHint.h"
#include "IZelksvc.h"

namespace zelkbench {
namespace {

// With 0 the reply is just its count, so that run times the transaction alone; 1048576 floats make
// about 4 MiB to copy.
constexpr int64_t kCounts[] = {0, 1, 16, 1024, 1048576};

void baseTemperature(benchmark::State& state) {
    const android::sp<BenchZelkService> service = benchService();
    const size_t count = static_cast<size_t>(state.range(0));
    // The service is shared by the whole process and keeps the last count set, so each run sets
    // its own before the timed loop.
    service->setTemperatureCount(count);
    const android::sp<android::IBinder> binder = service;
    for (auto _ : state) {
        std::vector<float> values = directTemperatures(binder);
        // Makes the copied floats count as used, or the compiler could drop the work being timed.
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    // Checked outside the timed loop. A failed read comes back as an empty vector, which this
    // catches for counts above 0.
    if (directTemperatures(binder).size() != count) state.SkipWithError("wrong number of values");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void libTemperature(benchmark::State& state) {
    const android::sp<BenchZelkService> service = benchService();
    service->setTemperatureCount(static_cast<size_t>(state.range(0)));
    const android::sp<IZelksvc> proxy = IZelksvc::asInterface(service);
    for (auto _ : state) {
        std::vector<float> values = proxy->getTemperatureValues();
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    // Both sides read the same prepared reply again, so a difference in length or in one float
    // fails the run.
    if (proxy->getTemperatureValues() != directTemperatures(service)) {
        state.SkipWithError("the values differ from the baseline's");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void counts(benchmark::internal::Benchmark* benchmark) {
    for (int64_t count : kCounts) benchmark->Arg(count);
}

BENCHMARK(baseTemperature)->Name("base/temperature")->Apply(counts);
BENCHMARK(libTemperature)->Name("lib/temperature")->Apply(counts);

}  // namespace
}  // namespace zelkbench
