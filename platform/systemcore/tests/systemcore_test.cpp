// What the project relies on from the system/core libraries built here, beyond Android's own
// suites: that liblog is Android 10's (its stderr lines, which the tests' log capture reads, and
// none of the logger hooks of later releases), and libutils without an unwinder.

#include <android-base/stringprintf.h>
#include <android-base/test_utils.h>
#include <android/log.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <time.h>
#include <utils/RefBase.h>
#include <utils/SystemClock.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string writeAndCapture(int priority, const char* tag, const char* message) {
    CapturedStderr captured;
    __android_log_write(priority, tag, message);
    captured.Stop();
    return captured.str();
}

// Android 10's liblog off a device writes through its fake log device, in the "brief" form:
// "P/TAG(PID): MESSAGE", the tag padded to eight columns, the pid right-aligned in five; a fatal
// line is 'A' (assert).
TEST(LiblogStderr, WritesOneBriefLinePerMessage) {
    const std::vector<std::pair<int, char>> cases = {
            {ANDROID_LOG_INFO, 'I'},
            {ANDROID_LOG_WARN, 'W'},
            {ANDROID_LOG_ERROR, 'E'},
            {ANDROID_LOG_FATAL, 'A'},
    };
    for (const auto& [priority, letter] : cases) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(android::base::StringPrintf("%c/zelk_tag(%5d): a message\n", letter, getpid()),
                  writeAndCapture(priority, "zelk_tag", "a message"));
    }
    EXPECT_EQ(android::base::StringPrintf("I/zelk    (%5d): short tag\n", getpid()),
              writeAndCapture(ANDROID_LOG_INFO, "zelk", "short tag"));
}

TEST(LiblogStderr, DropsDebugAndVerboseByDefault) {
    EXPECT_EQ("", writeAndCapture(ANDROID_LOG_DEBUG, "zelk_tag", "debug"));
    EXPECT_EQ("", writeAndCapture(ANDROID_LOG_VERBOSE, "zelk_tag", "verbose"));
}

// The liblog this process runs on (the one that holds __android_log_write) has none of the
// logger hooks that arrived after Android 10: code that calls one would not load on a device.
TEST(LiblogApi, HasNoLoggerHooksOfLaterReleases) {
    Dl_info info{};
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&__android_log_write), &info));
    void* liblog = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, liblog) << info.dli_fname;
    ASSERT_NE(nullptr, dlsym(liblog, "__android_log_write"));
    for (const char* symbol : {"__android_log_set_logger", "__android_log_stderr_logger",
                               "__android_log_logd_logger", "__android_log_write_log_message"}) {
        EXPECT_EQ(nullptr, dlsym(liblog, symbol)) << symbol << " in " << info.dli_fname;
    }
    dlclose(liblog);
}

// libutils' clocks are a device's: uptimeMillis() is the monotonic clock (time since boot), not
// the wall clock, and so fits the `long` that IServiceManager's getService() keeps its 5 s
// deadline in, also on 32-bit Arm.
TEST(LibutilsClocks, UptimeIsTheMonotonicClock) {
    struct timespec now {};
    ASSERT_EQ(0, clock_gettime(CLOCK_MONOTONIC, &now));
    const int64_t monotonicMs = int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    EXPECT_NEAR(static_cast<double>(monotonicMs), static_cast<double>(android::uptimeMillis()),
                1000.0);
}

class NeverStrong : public android::RefBase {};

// libutils is built without libutilscallstack (libbacktrace): where it would log a call stack,
// on deleting an object that never had a strong reference, it says so and goes on. Debian's
// armhf libutils unwound there and died under qemu-arm (SIGILL).
TEST(LibutilsWithoutCallStack, DeletingANeverStrongObjectLogsAndGoesOn) {
    CapturedStderr captured;
    delete new NeverStrong;
    captured.Stop();
    EXPECT_NE(std::string::npos, captured.str().find("CallStack::logStackInternal not linked"))
            << captured.str();
}

}  // namespace
