#include "TemperatureReply.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

constexpr char kExpected[] = "expected 4 + 4N bytes: the count N, then N floats";

int32_t wordAt(const uint8_t* bytes, size_t index) {
    int32_t word;
    memcpy(&word, bytes + 4 * index, sizeof(word));
    return word;
}

// "36.5, -0, 41.25", at most the first eight values.
std::string valuesText(const uint8_t* bytes, size_t first, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && i < 8; ++i) {
        float value;
        memcpy(&value, bytes + 4 * (first + i), sizeof(value));
        char item[32];
        snprintf(item, sizeof(item), "%s%g", i == 0 ? "" : ", ", static_cast<double>(value));
        text += item;
    }
    if (count > 8) text += ", ...";
    return text;
}

// %lld takes a long long, whatever int64_t is on the target.
std::string format(const char* pattern, long long a,    // NOLINT(google-runtime-int)
                   long long b = 0, long long c = 0) {  // NOLINT(google-runtime-int)
    char text[256];
    snprintf(text, sizeof(text), pattern, a, b, c);
    return text;
}

}  // namespace

CheckResult judgeTemperatureReply(const uint8_t* bytes, size_t size) {
    const int64_t total = static_cast<int64_t>(size);
    if (size < 4) {
        return {false, std::string(kExpected) +
                               format("; got %lld bytes, too few to hold the count", total)};
    }
    const int32_t count = wordAt(bytes, 0);
    if (size % 4 != 0) {
        return {false, std::string(kExpected) +
                               format("; got %lld bytes, not a whole number of 4-byte items "
                                      "(count %lld, then %lld bytes)",
                                      total, count, total - 4)};
    }
    const int64_t sent = total / 4 - 1;
    if (count == sent) {
        return {true, format("count %lld, then %lld floats (%lld bytes)", count, sent, total) +
                              (sent > 0 ? ": " + valuesText(bytes, 1, sent) : "")};
    }
    // An AIDL-generated reply starts with a status word (0, no exception) before the count.
    const int64_t afterStatus = sent - 1;
    if (count == 0 && afterStatus >= 0 && wordAt(bytes, 1) == afterStatus) {
        return {false, "a status word before the count (AIDL-style reply?): " +
                               format("got 0, then count %lld and %lld floats (%lld bytes); ",
                                      afterStatus, afterStatus, total) +
                               "expected the count first, with no status word before it"};
    }
    if (count < 0) {
        return {false, std::string(kExpected) +
                               format(", N >= 0; got a negative count %lld and %lld floats "
                                      "(%lld bytes)",
                                      count, sent, total)};
    }
    return {false, format("%lld values announced, %lld sent: ", count, sent) + kExpected +
                           format("; got count %lld and %lld bytes", count, total)};
}
