// getTemperatureValues against the same transaction to the same service followed by one memcpy
// of the N floats out of the reply: the difference is the library's decoding.

#include <benchmark/benchmark.h>
#include <binder/Parcel.h>

#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchZelkService.h"
#include "Format.h"
#include "IZelksvc.h"

namespace zelkbench {
namespace {

using android::Parcel;
using android::sp;

constexpr double kGoal = 1.5;
constexpr size_t kGoalFrom = 1024;  // the goal holds for N at or above this
constexpr size_t kCounts[] = {0, 1, 16, 1024, 1048576};

sp<BenchZelkService> gService;

// The baseline: the transaction, the count, then the values copied in one go.
std::vector<float> fetchDirectly(const sp<android::IBinder>& binder) {
    Parcel data;
    Parcel reply;
    data.writeInterfaceToken(IZelksvc::descriptor);
    binder->transact(IZelksvc::GET_TEMPERATURE_VALUES, data, &reply, 0);
    const int32_t count = reply.readInt32();
    if (count <= 0) return {};
    const void* raw = reply.readInplace(static_cast<size_t>(count) * sizeof(float));
    if (raw == nullptr) return {};
    // Values sit in whole 32-bit slots of a malloc'd buffer, so they are aligned as floats.
    // The range constructor of a vector of floats is a single memcpy, with no zeroing first.
    const auto* first = static_cast<const float*>(raw);
    return std::vector<float>(first, first + count);
}

void temperatureBaseline(benchmark::State& state, size_t count) {
    gService->setTemperatureCount(count);
    const sp<android::IBinder> binder = gService;
    for (auto _ : state) {
        std::vector<float> values = fetchDirectly(binder);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    if (fetchDirectly(binder).size() != count) state.SkipWithError("wrong number of values");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void temperatureLibrary(benchmark::State& state, size_t count) {
    gService->setTemperatureCount(count);
    const sp<IZelksvc> proxy = IZelksvc::asInterface(gService);
    for (auto _ : state) {
        std::vector<float> values = proxy->getTemperatureValues();
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    if (proxy->getTemperatureValues() != fetchDirectly(gService)) {
        state.SkipWithError("the values differ from the baseline's");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

std::vector<Row> rows(const Results& results) {
    std::vector<Row> out;
    for (size_t count : kCounts) {
        const std::string name = std::to_string(count);
        const Measurement* library = results.find("temperature/library/" + name);
        const Measurement* baseline = results.find("temperature/baseline/" + name);
        if (library == nullptr || baseline == nullptr) continue;
        auto figure = [count](const Measurement& m) {
            std::string text = formatTime(m.ns);
            if (count > 0) text += ", " + formatPer(m.ns / static_cast<double>(count), "ns/value");
            return text;
        };
        const double ratio = library->ns / baseline->ns;
        const bool judged = count >= kGoalFrom;
        out.push_back(Row{"temperature", "N = " + name, figure(*library), figure(*baseline),
                          formatRatio(ratio), judged ? goalAtMost(kGoal) : "-",
                          judged ? verdictAtMost(ratio, kGoal) : "-"});
    }
    return out;
}

}  // namespace
}  // namespace zelkbench

int main(int argc, char** argv) {
    using namespace zelkbench;
    gService = publishBenchService();
    for (size_t count : kCounts) {
        const std::string name = std::to_string(count);
        benchmark::RegisterBenchmark(("temperature/baseline/" + name).c_str(), temperatureBaseline,
                                     count);
        benchmark::RegisterBenchmark(("temperature/library/" + name).c_str(), temperatureLibrary,
                                     count);
    }
    return runBenchmarks(argc, argv, rows);
}
