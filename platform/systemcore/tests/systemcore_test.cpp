// What the project relies on from the system/core libraries built here, beyond Android's own
// suites: liblog's stderr lines and logger hook (the tests' log capture reads both), and
// libutils without an unwinder.

#include <android-base/stringprintf.h>
#include <android-base/test_utils.h>
#include <android-base/threads.h>
#include <android/log.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utils/RefBase.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// liblog's default logger off Android: "TAG P MM-DD HH:MM:SS PID TID MESSAGE", PID and TID
// right-aligned in five columns.
std::string expectedLineEnd(const char* message) {
    return android::base::StringPrintf(" %5d %5d %s\n", getpid(),
                                       static_cast<int>(android::base::GetThreadId()), message);
}

std::string writeAndCapture(int priority, const char* tag, const char* message) {
    CapturedStderr captured;
    __android_log_write(priority, tag, message);
    captured.Stop();
    return captured.str();
}

TEST(LiblogStderr, WritesOneLogcatLinePerMessage) {
    const std::vector<std::pair<int, char>> cases = {
            {ANDROID_LOG_INFO, 'I'},
            {ANDROID_LOG_WARN, 'W'},
            {ANDROID_LOG_ERROR, 'E'},
            {ANDROID_LOG_FATAL, 'F'},
    };
    for (const auto& [priority, letter] : cases) {
        SCOPED_TRACE(letter);
        const std::string line = writeAndCapture(priority, "zelk_tag", "a message");
        const std::regex form(std::string("zelk_tag ") + letter +
                              " \\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d .*\n");
        EXPECT_TRUE(std::regex_match(line, form)) << line;
        const std::string end = expectedLineEnd("a message");
        ASSERT_GE(line.size(), end.size()) << line;
        EXPECT_EQ(end, line.substr(line.size() - end.size()));
    }
}

TEST(LiblogStderr, DropsDebugAndVerboseByDefault) {
    EXPECT_EQ("", writeAndCapture(ANDROID_LOG_DEBUG, "zelk_tag", "debug"));
    EXPECT_EQ("", writeAndCapture(ANDROID_LOG_VERBOSE, "zelk_tag", "verbose"));
}

struct Received {
    int priority = -1;
    std::string tag;
    std::string message;
    int count = 0;
};
Received gReceived;

void receive(const struct __android_logger_data* data, const char* message) {
    gReceived.priority = data->priority;
    gReceived.tag = data->tag != nullptr ? data->tag : "(null)";
    gReceived.message = message;
    ++gReceived.count;
}

TEST(LiblogLogger, SetLoggerTakesEveryLineUntilTheStderrLoggerIsBack) {
    gReceived = Received{};
    __android_log_set_logger(receive);
    const std::string whileHooked = writeAndCapture(ANDROID_LOG_WARN, "zelk_tag", "hooked");
    __android_log_set_logger(__android_log_stderr_logger);

    EXPECT_EQ("", whileHooked);
    EXPECT_EQ(1, gReceived.count);
    EXPECT_EQ(ANDROID_LOG_WARN, gReceived.priority);
    EXPECT_EQ("zelk_tag", gReceived.tag);
    EXPECT_EQ("hooked", gReceived.message);

    const std::string restored = writeAndCapture(ANDROID_LOG_WARN, "zelk_tag", "restored");
    EXPECT_EQ(1, gReceived.count);
    EXPECT_NE(std::string::npos, restored.find("restored")) << restored;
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
