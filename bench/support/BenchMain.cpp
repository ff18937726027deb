/*
 * Runs the registered benchmarks and turns their results into tab-separated table rows. The
 * reporter prints the usual console output and copies the runs it keeps into a Results store, as
 * nanoseconds plus counters. Once the benchmarks have finished, the caller's row builder looks
 * figures up there by name and thread count, and the rows are appended to a file or printed. The
 * store must outlive the reporter, which holds only a pointer to it.
 */
#include "BenchMain.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iostream>

namespace zelkbench {

double Measurement::counter(const std::string& name) const {
    auto it = counters.find(name);
    return it == counters.end() ? 0 : it->second;
}

// A median wins over a single run. The pointer refers into the map, so it must not be used after
// this object is gone.
const Measurement* Results::find(const std::string& name, int threads) const {
    const auto key = std::make_pair(name, threads);
    if (auto it = mMedians.find(key); it != mMedians.end()) return &it->second;
    if (auto it = mSingleRuns.find(key); it != mSingleRuns.end()) return &it->second;
    return nullptr;
}

// A later result with the same name and thread count replaces the earlier one.
void Results::add(const std::string& name, int threads, bool is_median, const Measurement& value) {
    (is_median ? mMedians : mSingleRuns)[std::make_pair(name, threads)] = value;
}

namespace {

constexpr int kMmapThreshold = 64 << 20;
constexpr int kTrimThreshold = 256 << 20;

// The console report as usual, and every median (or single run) kept for the rows.
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    explicit CollectingReporter(Results* results) : mResults(results) {}

    // Aggregates other than the median are skipped, and so are the individual runs of a repeated
    // benchmark: with five repetitions only the median is stored, with one the run itself. A
    // failed run stores nothing and makes failed() true.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                mFailed = true;
                continue;
            }
            const bool is_median = run.run_type == Run::RT_Aggregate;
            if (is_median && run.aggregate_name != "median") continue;
            // Only a lone run stands for a benchmark that has no median.
            if (!is_median && run.repetitions > 1) continue;
            Measurement value;
            const bool real_time = run.run_name.time_type.find("real_time") == 0;
            const double per_iteration =
                    real_time ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            // The adjusted time is in the run's own unit: 2.5 with kMicrosecond becomes 2.5 * 1e3
            // = 2500 ns.
            value.ns = per_iteration * toNanoseconds(run.time_unit);
            for (const auto& [name, counter] : run.counters) value.counters[name] = counter.value;
            mResults->add(run.run_name.function_name, static_cast<int>(run.threads), is_median,
                          value);
        }
    }

    bool failed() const { return mFailed; }

  private:
    static double toNanoseconds(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond:
                return 1;
            case benchmark::kMicrosecond:
                return 1e3;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kSecond:
                return 1e9;
        }
        return 1;
    }

    Results* mResults;
    bool mFailed = false;
};

void writeRows(const std::vector<Row>& rows, std::ostream& out) {
    for (const Row& row : rows) {
        out << row.group << '\t' << row.label << '\t' << row.library << '\t' << row.baseline << '\t'
            << row.ratio << '\t' << row.goal << '\t' << row.verdict << '\n';
    }
}

}  // namespace

// Compacts argv in place: arguments that do not match slide down over removed ones, and argv[0]
// stays. With {prog, --zelk_rows=a, --x}, kept ends at 2 and the value is "a". If the flag is
// repeated the last value wins; if it is absent the value is untouched.
bool takeFlag(int* argc, char** argv, const std::string& name, std::string* value) {
    const std::string prefix = "--" + name + "=";
    bool found = false;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            *value = argv[i] + prefix.size();
            found = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    argv[kept] = nullptr;
    return found;
}

int runBenchmarks(int argc, char** argv, const RowBuilder& build_rows) {
    // glibc moves its mmap threshold as blocks come and go, so whether a large block costs
    // fresh pages would depend on which benchmark ran before. Fixed thresholds keep the heap
    // the same for the library and its baseline.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);

    std::string rows_path;
    // Must come before the benchmark library checks the arguments, since
    // ReportUnrecognizedArguments would reject this flag.
    const bool to_file = takeFlag(&argc, argv, "zelk_rows", &rows_path);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    Results results;
    CollectingReporter reporter(&results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const std::vector<Row> rows = build_rows(results);
    if (to_file) {
        std::ofstream out(rows_path, std::ios::app);
        writeRows(rows, out);
        if (!out) {
            fprintf(stderr, "cannot write rows to %s\n", rows_path.c_str());
            return 1;
        }
    } else {
        writeRows(rows, std::cout);
    }
    return reporter.failed() ? 1 : 0;
}

}  // namespace zelkbench
