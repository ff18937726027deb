#include "LogCapture.h"

#include <mutex>

#include <android/log.h>

namespace zelktest {
namespace {

std::mutex gMutex;
std::vector<LogLine> gLines;
bool gEcho = false;

void record(int priority, const char* tag, const char* message) {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.push_back(LogLine{priority, tag ? tag : "", message});
}

// liblog's logger takes its data and the message apart in the platform-tools snapshot that
// Android 10's builds use, and one message struct from Android 11 on. Both forms are templates:
// __android_log_set_logger picks the one its parameter type matches, and only that one is
// instantiated.
template <typename Data>
void captureLogger(const Data* data, const char* message) {
    record(data->priority, data->tag, message);
    if (gEcho) __android_log_stderr_logger(data, message);
}

template <typename Message>
void captureLogger(const Message* message) {
    record(message->priority, message->tag, message->message);
    if (gEcho) __android_log_stderr_logger(message);
}

template <typename Data>
void dropLine(const Data* /*data*/, const char* /*message*/) {}

template <typename Message>
void dropLine(const Message* /*message*/) {}

}  // namespace

LogCapture::LogCapture(bool echo) {
    gEcho = echo;
    clear();
    __android_log_set_logger(captureLogger);
}

LogCapture::~LogCapture() {
    __android_log_set_logger(__android_log_stderr_logger);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLines;
}

std::vector<LogLine> LogCapture::lines(const std::string& tag) const {
    std::vector<LogLine> selected;
    for (const LogLine& line : lines()) {
        if (line.tag == tag) selected.push_back(line);
    }
    return selected;
}

QuietLog::QuietLog() {
    __android_log_set_logger(dropLine);
}

QuietLog::~QuietLog() {
    __android_log_set_logger(__android_log_stderr_logger);
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

}  // namespace zelktest
