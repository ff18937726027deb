// Delivered hints per second from 1, 2, 4 and 8 threads into one BenchZelkService (which takes
// no lock), for the library and for DirectHint, and the scaling of the platform parts a hint
// goes through, each alone: the log line, the registry lookups, defaultServiceManager() and a
// reference on the service object.

#include <android/log.h>
#include <benchmark/benchmark.h>
#include <binder/IServiceManager.h>
#include <cutils/properties.h>
#include <utils/String16.h>

#include <string>
#include <thread>
#include <vector>

#include "BenchMain.h"
#include "BenchZelkService.h"
#include "DirectHint.h"
#include "Format.h"
#include "IZelksvc.h"
#include "LogCapture.h"

namespace zelkbench {
namespace {

using android::sp;

constexpr int kThreadCounts[] = {1, 2, 4, 8};

sp<BenchZelkService> gService;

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

struct Part {
    const char* name;
    const char* label;
    void (*function)(benchmark::State&);
};

const Part kParts[] = {
        {"log_line", "log line alone", partLogLine},
        {"lookups", "checkService + getService alone", partLookups},
        {"service_manager", "defaultServiceManager() alone", partServiceManager},
        {"service_reference", "sp<> of the service alone", partServiceReference},
};

double rate(const Measurement* m) {
    return m != nullptr ? m->counter("items_per_second") : 0;
}

std::vector<Row> rows(const Results& results) {
    std::vector<Row> out;
    const std::string cores = std::to_string(std::thread::hardware_concurrency());
    const Measurement* library1 = results.find("threads/library/hints", 1);
    const Measurement* baseline1 = results.find("threads/baseline/hints", 1);
    for (int threads : kThreadCounts) {
        const Measurement* library = results.find("threads/library/hints", threads);
        const Measurement* baseline = results.find("threads/baseline/hints", threads);
        if (library == nullptr || baseline == nullptr || library1 == nullptr ||
            baseline1 == nullptr) {
            continue;
        }
        const std::string label = std::to_string(threads) + " thread" + (threads > 1 ? "s" : "") +
                                  " (" + cores + " cores)";
        out.push_back(Row{"threads", label,
                          formatRate(rate(library), "hints/s") + ", " +
                                  formatScaling(rate(library) / rate(library1)),
                          formatRate(rate(baseline), "hints/s") + ", " +
                                  formatScaling(rate(baseline) / rate(baseline1)),
                          formatRatio(library->ns / baseline->ns), "report scaling", "-"});
    }
    for (const Part& part : kParts) {
        const std::string name = std::string("threads/part/") + part.name;
        const Measurement* single = results.find(name, 1);
        if (single == nullptr) continue;
        std::string scaling;
        for (int threads : kThreadCounts) {
            const Measurement* m = results.find(name, threads);
            if (m == nullptr || threads == 1) continue;
            if (!scaling.empty()) scaling += " ";
            scaling += std::to_string(threads) + "T " + formatScaling(rate(m) / rate(single));
        }
        out.push_back(Row{"threads", part.label, formatRate(rate(single), "/s") + " at 1T", scaling,
                          "-", "-", "-"});
    }
    return out;
}

void registerScaling(const std::string& name, void (*function)(benchmark::State&)) {
    auto* benchmark = benchmark::RegisterBenchmark(name.c_str(), function);
    for (int threads : kThreadCounts) benchmark->Threads(threads);
    benchmark->UseRealTime();
}

}  // namespace
}  // namespace zelkbench

int main(int argc, char** argv) {
    using namespace zelkbench;
    const zelktest::QuietLog quiet;  // the lines are formatted and handed to liblog, then dropped
    gService = publishBenchService();
    // Before the first hint: the library reads the switch once per process.
    property_set("ro.vendor.zelk.enable", "true");

    registerScaling("threads/baseline/hints", hintsBaseline);
    registerScaling("threads/library/hints", hintsLibrary);
    for (const Part& part : kParts) {
        registerScaling(std::string("threads/part/") + part.name, part.function);
    }
    return runBenchmarks(argc, argv, rows);
}
