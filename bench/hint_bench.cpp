// The cost of one perf_hint_zelk call against the platform work it cannot avoid.
//
// The switch property is read once per process, so each run covers one state of the switch:
//   zelk_bench_hint --switch=off   the hint against its one log line
//   zelk_bench_hint --switch=on    a delivered hint against DirectHint (see DirectHint.h)
// Every log line goes to a logger that discards it, for the library and the baselines alike.

#include <android/log.h>
#include <benchmark/benchmark.h>
#include <cutils/properties.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "BenchMain.h"
#include "BenchZelkService.h"
#include "DirectHint.h"
#include "Format.h"
#include "IZelksvc.h"
#include "LogCapture.h"

namespace zelkbench {
namespace {

constexpr double kSwitchOffGoal = 1.2;
constexpr double kDeliveredGoal = 1.3;

android::sp<BenchZelkService> gService;

void hintSwitchOffBaseline(benchmark::State& state) {
    for (auto _ : state) {
        __android_log_print(ANDROID_LOG_INFO, kClientTag, "inside perf_hint_zelk");
    }
}

void hintSwitchOffLibrary(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(perf_hint_zelk(0, kHintInfo));
    }
    if (gService->deliveredCount() != 0) state.SkipWithError("the switch was on");
}

// Fails the benchmark unless every iteration reached the service.
void expectDelivered(benchmark::State& state, uint64_t before) {
    if (gService->deliveredCount() - before != static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("a hint did not reach the service");
    }
}

void hintDeliveredBaseline(benchmark::State& state) {
    const DirectHint hint;
    const uint64_t before = gService->deliveredCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(hint.deliver());
    }
    expectDelivered(state, before);
}

void hintDeliveredLibrary(benchmark::State& state) {
    const uint64_t before = gService->deliveredCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(perf_hint_zelk(0, kHintInfo));
    }
    expectDelivered(state, before);
}

Row compare(const Results& results, const std::string& label, const std::string& key, double goal) {
    const Measurement* library = results.find("hint/library/" + key);
    const Measurement* baseline = results.find("hint/baseline/" + key);
    if (library == nullptr || baseline == nullptr) return {};
    const double ratio = library->ns / baseline->ns;
    return Row{"hint",
               label,
               formatTime(library->ns),
               formatTime(baseline->ns),
               formatRatio(ratio),
               goalAtMost(goal),
               verdictAtMost(ratio, goal)};
}

std::vector<Row> switchOffRows(const Results& results) {
    Row row = compare(results, "switch off (vs its log line)", "switch_off", kSwitchOffGoal);
    if (row.group.empty()) return {};
    return {row};
}

std::vector<Row> deliveredRows(const Results& results) {
    Row row = compare(results, "switch on, delivered (vs direct platform work)", "delivered",
                      kDeliveredGoal);
    if (row.group.empty()) return {};
    return {row};
}

}  // namespace
}  // namespace zelkbench

int main(int argc, char** argv) {
    using namespace zelkbench;
    std::string state;
    if (!takeFlag(&argc, argv, "switch", &state) || (state != "on" && state != "off")) {
        fprintf(stderr, "usage: %s --switch=on|off [benchmark flags]\n", argv[0]);
        return 2;
    }
    const zelktest::QuietLog quiet;  // the lines are formatted and handed to liblog, then dropped
    gService = publishBenchService();
    // Before the first hint: the library reads the switch once per process.
    if (state == "on") property_set("ro.vendor.zelk.enable", "true");

    RowBuilder rows;
    if (state == "off") {
        benchmark::RegisterBenchmark("hint/baseline/switch_off", hintSwitchOffBaseline);
        benchmark::RegisterBenchmark("hint/library/switch_off", hintSwitchOffLibrary);
        rows = switchOffRows;
    } else {
        benchmark::RegisterBenchmark("hint/baseline/delivered", hintDeliveredBaseline);
        benchmark::RegisterBenchmark("hint/library/delivered", hintDeliveredLibrary);
        rows = deliveredRows;
    }
    return runBenchmarks(argc, argv, rows);
}
