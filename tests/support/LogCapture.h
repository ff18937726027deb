// Captures or drops the process's Android log lines, through what the liblog of the build has:
// Android 10's writes them to stderr off a device (read back from there) and has a null
// transport; later ones take a logger of their own.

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

// While an instance lives, every log line of the process is recorded. On Android 10's liblog
// the process's stderr goes to a file meanwhile; the text in it that is no log line goes back to
// stderr at the end. Only one instance may live at a time.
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
#if __has_include(<log/log_transport.h>)
    // Android 10's liblog: the file that stderr goes to meanwhile, and stderr as it was.
    int file_ = -1;
    int savedStderr_ = -1;
#endif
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
