// Captures the process's Android log lines from its stderr, where liblog writes them off a
// device, or drops them through liblog's own switch.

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

// Reads one line that liblog wrote to stderr, in Android 10's brief form ("I/TAG(  PID): ...")
// or the logcat form of later liblogs ("TAG I MM-DD HH:MM:SS PID TID ..."). False for any other
// text.
bool parseLogLine(const std::string& text, LogLine* line);

// While an instance lives, the process's stderr (liblog's, and that of children it forks) goes
// to a file of its own, and every log line written there is recorded; other stderr text is
// dropped. Only one instance may live at a time.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // Only the lines with the given tag.
    std::vector<LogLine> lines(const std::string& tag) const;
    void clear();

  private:
    int file_ = -1;
    int savedStderr_ = -1;
};

// Drops every log line while it lives (stderr itself stays open, for a fuzzer's reports): load
// tests, fuzzers and benchmarks send far too many to print or keep. Lines go to stderr again
// afterwards.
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
