// The shared main of the benchmark programs: runs the registered benchmarks, keeps the median
// of each (or its only run), and turns them into rows of the results table, each comparing the
// library with a baseline measured in the same process.
//
// Flags, besides Google Benchmark's:
//   --zelk_rows=PATH   append the rows to PATH (tab-separated) instead of printing them

#ifndef ZELK_BENCH_BENCH_MAIN_H
#define ZELK_BENCH_BENCH_MAIN_H

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zelkbench {

// One benchmark's result.
struct Measurement {
    // Time per iteration in ns: CPU time, or wall time for benchmarks that use real time.
    // With several threads, the wall time per iteration of all threads together.
    double ns = 0;
    // User counters (rates already per second).
    std::map<std::string, double> counters;

    double counter(const std::string& name) const;
};

class Results {
  public:
    // The median of `name` run with `threads` threads; null when it did not run.
    const Measurement* find(const std::string& name, int threads = 1) const;
    void add(const std::string& name, int threads, bool is_median, const Measurement& value);

  private:
    std::map<std::pair<std::string, int>, Measurement> mMedians;
    std::map<std::pair<std::string, int>, Measurement> mSingleRuns;
};

// A row of the results table. No field may hold a tab or a newline.
struct Row {
    std::string group;
    std::string label;
    std::string library;
    std::string baseline;
    std::string ratio;
    std::string goal;
    std::string verdict;
};

using RowBuilder = std::function<std::vector<Row>(const Results&)>;

// Removes `--name=value` from the arguments. Returns whether it was present.
bool takeFlag(int* argc, char** argv, const std::string& name, std::string* value);

// Runs the benchmarks and writes the rows `build_rows` makes of them. Non-zero when a
// benchmark failed or the arguments were wrong.
int runBenchmarks(int argc, char** argv, const RowBuilder& build_rows);

}  // namespace zelkbench

#endif  // ZELK_BENCH_BENCH_MAIN_H
