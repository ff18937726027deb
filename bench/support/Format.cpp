/*
 * Turns measured figures into short text. Times and rates are first scaled to a unit, then the
 * size of the scaled value picks the decimals, and one snprintf helper shared by the functions
 * here writes the result.
 */
#include "Format.h"

#include <stdio.h>

namespace zelkbench {
namespace {

// `format` must take a double and then a string; text past 63 characters is cut.
std::string printed(const char* format, double value, const char* suffix) {
    char text[64];
    snprintf(text, sizeof(text), format, value, suffix);
    return text;
}

// Three significant digits.
const char* threeDigits(double value) {
    if (value >= 100) return "%.0f%s";
    if (value >= 10) return "%.1f%s";
    return "%.2f%s";
}

}  // namespace

std::string formatTime(double ns) {
    if (ns >= 1e6) return printed(threeDigits(ns / 1e6), ns / 1e6, " ms");
    if (ns >= 1e3) return printed(threeDigits(ns / 1e3), ns / 1e3, " us");
    return printed(threeDigits(ns), ns, " ns");
}

std::string formatRate(double per_second, const std::string& unit) {
    struct Prefix {
        double scale;
        const char* name;
    };
    static const Prefix kPrefixes[] = {{1e9, " G"}, {1e6, " M"}, {1e3, " k"}, {1, " "}};
    for (const Prefix& prefix : kPrefixes) {
        // The scale of 1 accepts whatever is left, so zero and fractions are printed too, without
        // a prefix.
        if (per_second >= prefix.scale || prefix.scale == 1) {
            const double scaled = per_second / prefix.scale;
            return printed(threeDigits(scaled), scaled, (prefix.name + unit).c_str());
        }
    }
    return "";
}

std::string formatPer(double value, const std::string& unit) {
    return printed(value >= 100 ? "%.0f %s" : "%.2f %s", value, unit.c_str());
}

std::string formatRatio(double ratio) {
    return printed("%.2f%s", ratio, "x");
}

std::string formatScaling(double factor) {
    return "x" + printed("%.2f%s", factor, "");
}

std::string goalAtMost(double goal) {
    return "<= " + formatRatio(goal);
}

std::string verdictAtMost(double ratio, double goal) {
    if (ratio <= goal) return "met";
    // 1.6 against a goal of 1.3 gives 1.6 / 1.3 - 1 = 0.23, so "MISSED by 23%".
    return printed("MISSED by %.0f%s", (ratio / goal - 1) * 100, "%");
}

}  // namespace zelkbench
