// The library on the real driver against the bare platform work, in one process and one run:
// each benchmark "lib/X" has its baseline "base/X", and scripts/bench.sh --binder compares the
// two families with Google Benchmark's compare.py (U test included) and judges the goals.
//
// Runs in the binder VM with vndservicemanager up. It starts its own services (zelksvc-service):
// "zelksvc" with a pool of 8 binder threads, and "zelksvc.tN" serving N temperature values.
// Every time is wall time: the work happens in the other process.

#include <android/log.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <binder/IBinder.h>
#include <cutils/properties.h>
#include <utils/String8.h>

#include "BenchServices.h"
#include "DirectHint.h"
#include "IZelksvc.h"
#include "LogCapture.h"

namespace {

using android::IBinder;
using android::sp;
using android::String8;

using zelkbench::DirectHint;
using zelkbench::kTemperatureCounts;
using zelkbench::lookUp;
using zelkbench::temperatureService;
constexpr const char* kInfo = zelkbench::kHintInfo;
constexpr const char* kPackage = zelkbench::kHintPackage;
constexpr const char* kVersion = zelkbench::kHintVersion;
constexpr int kPid = zelkbench::kHintPid;

// Where the library's log lines go: nowhere (liblog's formatting and dispatch still run), or,
// as liblog writes them off a device, to stderr, here a file, as a device's logd would keep them.
FILE* gLogFile = nullptr;
int gStderr = -1;
std::optional<zelktest::QuietLog> gQuiet;
// Set before each run (each repetition), so the order of runs does not matter.
void dropLog(const benchmark::State&) {
    dup2(gStderr, STDERR_FILENO);
    if (!gQuiet) gQuiet.emplace();
}
void fileLog(const benchmark::State&) {
    gQuiet.reset();
    dup2(fileno(gLogFile), STDERR_FILENO);
}

void failUnless(benchmark::State& state, bool ok, const char* what) {
    if (!ok) state.SkipWithError(what);
}

void baseHint(benchmark::State& state) {
    // The bare platform work of one hint: checkService, getService, one transaction of the
    // parcel the library sends, names and values made ahead, no log lines.
    const DirectHint hint(/*logLines=*/false);
    bool ok = true;
    for (auto _ : state) ok &= hint.deliver();
    failUnless(state, ok, "a transaction failed");
    state.SetItemsProcessed(state.iterations());
}

void libHint(benchmark::State& state) {
    bool ok = true;
    for (auto _ : state) ok &= perf_hint_zelk(0, kInfo) == -1;
    failUnless(state, ok, "a hint was not delivered");
    state.SetItemsProcessed(state.iterations());
}

void setAppInfoBase(benchmark::State& state) {
    const sp<IBinder> binder = lookUp(kZelkServiceName);
    const String8 package(kPackage), version(kVersion);
    bool ok = binder != nullptr;
    for (auto _ : state) ok &= zelkbench::directSetAppInfo(binder, package, version);
    failUnless(state, ok, "a transaction failed");
}

void setAppInfoLib(benchmark::State& state) {
    const sp<IZelksvc> intf = getZelkServ();
    const String8 package(kPackage), version(kVersion);
    if (intf == nullptr) return state.SkipWithError("no zelksvc");
    for (auto _ : state) intf->setAppInfo(kPid, package, version);
}

// The three lines a delivered hint writes, alone: what they cost when they go to the file, and
// what liblog's formatting and dispatch cost when they are dropped.
void threeLogLines(benchmark::State& state) {
    const DirectHint hint;
    for (auto _ : state) hint.logLines();
}

void temperatureBase(benchmark::State& state) {
    const sp<IBinder> binder = lookUp(temperatureService(static_cast<int>(state.range(0))));
    if (binder == nullptr) return state.SkipWithError("no temperature service");
    size_t got = 0;
    for (auto _ : state) {
        std::vector<float> values = zelkbench::directTemperatures(binder);
        got = values.size();
        benchmark::DoNotOptimize(values.data());
    }
    failUnless(state, got == static_cast<size_t>(state.range(0)), "wrong number of values");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void temperatureLib(benchmark::State& state) {
    const sp<IZelksvc> intf = IZelksvc::asInterface(
            lookUp(temperatureService(static_cast<int>(state.range(0)))));
    if (intf == nullptr) return state.SkipWithError("no temperature service");
    size_t got = 0;
    for (auto _ : state) {
        std::vector<float> values = intf->getTemperatureValues();
        got = values.size();
        benchmark::DoNotOptimize(values.data());
    }
    failUnless(state, got == static_cast<size_t>(state.range(0)), "wrong number of values");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (access("/dev/vndbinder", R_OK | W_OK) != 0) {
        fprintf(stderr, "zelk_bench_binder: no /dev/vndbinder (run it in the binder VM)\n");
        return 2;
    }
    gLogFile = fopen("/tmp/zelk_bench_binder.log", "w");
    if (gLogFile == nullptr) return 1;
    gStderr = dup(STDERR_FILENO);
    gQuiet.emplace();
    property_set("ro.vendor.zelk.enable", "true");

    const auto services = zelkbench::startAllServices(/*threads=*/8);

    // Every benchmark runs with the log lines dropped, but the one named "logged".
    auto add = [](const std::string& name, void (*function)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name.c_str(), function)->Setup(dropLog)->UseRealTime();
    };
    add("base/hint", baseHint);
    add("lib/hint", libHint);
    add("base/hint_logged", baseHint);
    add("lib/hint_logged", libHint)->Setup(fileLog);
    add("lines/written", threeLogLines)->Setup(fileLog);
    add("lines/dropped", threeLogLines);
    add("base/set_app_info", setAppInfoBase);
    add("lib/set_app_info", setAppInfoLib);
    for (auto* bench : {add("base/temperature", temperatureBase),
                        add("lib/temperature", temperatureLib)}) {
        for (int count : kTemperatureCounts) bench->Arg(count);
    }
    add("base/threads", baseHint)->ThreadRange(1, 8);
    add("lib/threads", libHint)->ThreadRange(1, 8);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dup2(gStderr, STDERR_FILENO);
    fclose(gLogFile);
    return 0;
}
