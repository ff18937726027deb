// The tests' log capture on the liblog the build runs on, Android 10's or a later one: the two
// forms of liblog's stderr lines, what it records and what QuietLog drops.

#include <android/log.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "LogCapture.h"

namespace {

using zelktest::LogCapture;
using zelktest::LogLine;
using zelktest::parseLogLine;

TEST(ParseLogLine, ReadsBothFormsOfLiblogsStderrLine) {
    struct Case {
        const char* text;
        LogLine expected;
    };
    const std::vector<Case> cases = {
            // Android 10's brief form.
            {"I/zelksvc-client( 3091): inside perf_hint_zelk",
             {4, "zelksvc-client", "inside perf_hint_zelk"}},
            {"E/zelk    (   12): padded tag", {6, "zelk", "padded tag"}},
            {"A/zelk_tag(99999): fatal", {7, "zelk_tag", "fatal"}},
            {"W/zelk( 5): a (bracketed) note: x", {5, "zelk", "a (bracketed) note: x"}},
            {"I/zelk( 5): ", {4, "zelk", ""}},
            // The logcat form of later liblogs.
            {"zelksvc-client I 12-22 14:40:46  3091  3091 inside perf_hint_zelk",
             {4, "zelksvc-client", "inside perf_hint_zelk"}},
            {"zelk E 01-02 03:04:05 12345 12346 failed: DEAD_OBJECT (-32)",
             {6, "zelk", "failed: DEAD_OBJECT (-32)"}},
            {"zelk F 01-02 03:04:05     1     1 fatal", {7, "zelk", "fatal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogLine line;
        ASSERT_TRUE(parseLogLine(c.text, &line));
        EXPECT_EQ(c.expected, line);
    }
}

TEST(ParseLogLine, RefusesOtherStderrText) {
    for (const char* text : {"", "plain text", "I/zelk no pid", "I/zelk(abc): x",
                             "Q/zelk( 5): unknown priority", "zelk I not a date 1 1 x",
                             "==1234==ERROR: AddressSanitizer"}) {
        SCOPED_TRACE(text);
        LogLine line;
        EXPECT_FALSE(parseLogLine(text, &line));
    }
}

TEST(LogCaptureTest, RecordsEveryLogLineUntilCleared) {
    LogCapture log;
    __android_log_write(ANDROID_LOG_INFO, "zelk_capture", "first");
    fprintf(stderr, "not a log line\n");
    __android_log_write(ANDROID_LOG_ERROR, "zelk_capture", "second");
    __android_log_write(ANDROID_LOG_WARN, "other_tag", "elsewhere");

    EXPECT_EQ((std::vector<LogLine>{{4, "zelk_capture", "first"}, {6, "zelk_capture", "second"}}),
              log.lines("zelk_capture"));
    EXPECT_EQ(3u, log.lines().size());

    log.clear();
    EXPECT_TRUE(log.lines().empty());
    __android_log_write(ANDROID_LOG_INFO, "zelk_capture", "after clear");
    EXPECT_EQ((std::vector<LogLine>{{4, "zelk_capture", "after clear"}}), log.lines());
}

TEST(LogCaptureTest, QuietLogDropsLinesUntilItEnds) {
    LogCapture log;
    {
        zelktest::QuietLog quiet;
        __android_log_write(ANDROID_LOG_ERROR, "zelk_capture", "dropped");
    }
    __android_log_write(ANDROID_LOG_INFO, "zelk_capture", "kept");
    EXPECT_EQ((std::vector<LogLine>{{4, "zelk_capture", "kept"}}), log.lines());
}

}  // namespace
