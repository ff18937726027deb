// Figures and verdicts as the results table shows them.

#ifndef ZELK_BENCH_FORMAT_H
#define ZELK_BENCH_FORMAT_H

#include <string>

namespace zelkbench {

// "812 ns", "1.52 us", "3.41 ms".
std::string formatTime(double ns);
// Three significant digits with a k/M/G prefix and the unit: "3.21 M hints/s", "1.9 GB/s".
std::string formatRate(double per_second, const std::string& unit);
// "0.81 ns/B" style: a small quantity with two decimals.
std::string formatPer(double value, const std::string& unit);
// "1.07x".
std::string formatRatio(double ratio);
// A factor against one thread: "x3.45".
std::string formatScaling(double factor);
// "<= 1.30x".
std::string goalAtMost(double goal);
// "met", or "MISSED by 23%" when ratio exceeds goal.
std::string verdictAtMost(double ratio, double goal);

}  // namespace zelkbench

#endif  // ZELK_BENCH_FORMAT_H
