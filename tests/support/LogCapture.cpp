#include "LogCapture.h"

#include <mutex>

#include <android/log.h>

namespace zelktest {
namespace {

std::mutex gMutex;
std::vector<LogLine> gLines;
bool gEcho = false;

void captureLogger(const struct __android_logger_data* data, const char* message) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gLines.push_back(LogLine{data->priority, data->tag ? data->tag : "", message});
    }
    if (gEcho) __android_log_stderr_logger(data, message);
}

void dropLine(const struct __android_logger_data* /*data*/, const char* /*message*/) {}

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
