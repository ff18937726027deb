// Captures or drops the process's Android log lines through liblog's logger hook.

#ifndef ZELK_TESTS_LOG_CAPTURE_H
#define ZELK_TESTS_LOG_CAPTURE_H

#include <ostream>
#include <string>
#include <vector>

namespace zelktest {

struct LogLine {
    int priority;
    std::string tag;
    std::string message;

    bool operator==(const LogLine& other) const {
        return priority == other.priority && tag == other.tag && message == other.message;
    }
};

inline void PrintTo(const LogLine& line, std::ostream* os) {
    *os << "{" << line.priority << ", " << line.tag << ", \"" << line.message << "\"}";
}

// While an instance lives, every log line is recorded (and still echoed to stderr when `echo`
// is set). Only one instance may live at a time.
class LogCapture {
  public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // Only the lines with the given tag.
    std::vector<LogLine> lines(const std::string& tag) const;
    void clear();
};

// Drops every log line while it lives: load tests, fuzzers and benchmarks send far too many to
// print or keep. Lines go to stderr again afterwards.
class QuietLog {
  public:
    QuietLog();
    ~QuietLog();
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

// Log priorities, as android_LogPriority numbers them.
constexpr int kInfo = 4;
constexpr int kError = 6;

// Tag of every line the library writes.
inline const std::string kClientTag = "zelksvc-client";

// Convenience for expectations on the library's own lines.
inline LogLine clientLine(int priority, const std::string& message) {
    return LogLine{priority, kClientTag, message};
}

}  // namespace zelktest

#endif  // ZELK_TESTS_LOG_CAPTURE_H
