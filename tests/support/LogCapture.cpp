#include "LogCapture.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>

#include <android/log.h>
#if __has_include(<log/log_transport.h>)
#include <log/log_transport.h>
#endif

namespace zelktest {
namespace {

int priorityOf(char letter) {
    switch (letter) {
        case 'V': return 2;
        case 'D': return 3;
        case 'I': return 4;
        case 'W': return 5;
        case 'E': return 6;
        case 'F':  // later liblogs
        case 'A':  // Android 10's "Assert"
            return 7;
        default: return -1;
    }
}

bool allDigitsOrBlanks(const std::string& text) {
    return !text.empty() && text.find_first_not_of(" 0123456789") == std::string::npos;
}

// Android 10's brief form: "P/TAG(PID): MESSAGE", the tag padded with blanks to eight columns.
bool parseBrief(const std::string& text, LogLine* line) {
    if (text.size() < 2 || text[1] != '/') return false;
    for (size_t end = text.find("): "); end != std::string::npos; end = text.find("): ", end + 1)) {
        const size_t open = text.rfind('(', end);
        if (open == std::string::npos || open < 2) continue;
        if (!allDigitsOrBlanks(text.substr(open + 1, end - open - 1))) continue;
        std::string tag = text.substr(2, open - 2);
        tag.erase(tag.find_last_not_of(' ') + 1);
        *line = LogLine{priorityOf(text[0]), tag, text.substr(end + 3)};
        return true;
    }
    return false;
}

// The stderr logger of later liblogs: "TAG P MM-DD HH:MM:SS PID TID MESSAGE".
bool parseLogcat(const std::string& text, LogLine* line) {
    char letter = 0;
    int consumed = -1;
    const size_t tagEnd = text.find(' ');
    if (tagEnd == std::string::npos || tagEnd == 0) return false;
    if (sscanf(text.c_str() + tagEnd, " %c %*2[0-9]-%*2[0-9] %*2[0-9]:%*2[0-9]:%*2[0-9] %*d %*d %n",
               &letter, &consumed) < 1 ||
        consumed < 0) {
        return false;
    }
    *line = LogLine{priorityOf(letter), text.substr(0, tagEnd), text.substr(tagEnd + consumed)};
    return true;
}

}  // namespace

bool parseLogLine(const std::string& text, LogLine* line) {
    LogLine parsed;
    if (!parseBrief(text, &parsed) && !parseLogcat(text, &parsed)) return false;
    if (parsed.priority < 0) return false;
    *line = parsed;
    return true;
}

#if __has_include(<log/log_transport.h>)
// Android 10's liblog has no logger hook: off a device it writes each line to stderr, so the
// capture takes the process's stderr into a file of its own and reads the lines back from it.
// Other text written there meanwhile goes back to stderr when the capture ends.
namespace {

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    for (off_t offset = 0; (got = pread(fd, buffer, sizeof(buffer), offset)) > 0; offset += got) {
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

template <typename Visit>
void forEachLine(const std::string& text, Visit visit) {
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        visit(text.substr(start, end - start));
    }
}

}  // namespace

LogCapture::LogCapture() {
    fflush(stderr);
    char path[] = "/tmp/zelk-log-XXXXXX";
    file_ = mkstemp(path);
    if (file_ < 0) abort();
    unlink(path);
    // Appending keeps the lines of concurrent writers (threads, forked children) whole.
    fcntl(file_, F_SETFL, O_APPEND);
    savedStderr_ = dup(STDERR_FILENO);
    dup2(file_, STDERR_FILENO);
}

LogCapture::~LogCapture() {
    fflush(stderr);
    dup2(savedStderr_, STDERR_FILENO);
    close(savedStderr_);
    forEachLine(readAll(file_), [](const std::string& text) {
        LogLine line;
        if (!parseLogLine(text, &line)) fprintf(stderr, "%s\n", text.c_str());
    });
    close(file_);
}

std::vector<LogLine> LogCapture::lines() const {
    std::vector<LogLine> parsed;
    forEachLine(readAll(file_), [&parsed](const std::string& text) {
        LogLine line;
        if (parseLogLine(text, &line)) parsed.push_back(line);
    });
    return parsed;
}

void LogCapture::clear() {
    if (ftruncate(file_, 0) != 0) abort();
}

// Its null transport takes every line and writes none.
QuietLog::QuietLog() {
    android_set_log_transport(LOGGER_NULL);
}

QuietLog::~QuietLog() {
    android_set_log_transport(LOGGER_DEFAULT);
}
#else
// Later liblogs take a logger in place of their stderr writer: each line is recorded as it is
// logged, and stderr is left alone (a sanitizer's report stays visible).
namespace {

std::mutex gMutex;
std::vector<LogLine> gLines;
bool gCapturing = false;

void record(int priority, const char* tag, const char* message) {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.push_back(LogLine{priority, tag ? tag : "", message});
}

// liblog's logger takes its data and the message apart in the platform-tools snapshot that
// the Debian-package builds use, and one message struct from Android 11 on. Both forms are
// templates: __android_log_set_logger picks the one its parameter type matches, and only that one
// is instantiated.
template <typename Data>
void captureLogger(const Data* data, const char* message) {
    record(data->priority, data->tag, message);
}

template <typename Message>
void captureLogger(const Message* message) {
    record(message->priority, message->tag, message->message);
}

template <typename Data>
void dropLine(const Data* /*data*/, const char* /*message*/) {}

template <typename Message>
void dropLine(const Message* /*message*/) {}

}  // namespace

LogCapture::LogCapture() {
    clear();
    gCapturing = true;
    __android_log_set_logger(captureLogger);
}

LogCapture::~LogCapture() {
    gCapturing = false;
    __android_log_set_logger(__android_log_stderr_logger);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLines;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

// A logger that drops each line; a capture that was on goes on afterwards.
QuietLog::QuietLog() {
    __android_log_set_logger(dropLine);
}

QuietLog::~QuietLog() {
    if (gCapturing) {
        __android_log_set_logger(captureLogger);
    } else {
        __android_log_set_logger(__android_log_stderr_logger);
    }
}
#endif

std::vector<LogLine> LogCapture::lines(const std::string& tag) const {
    std::vector<LogLine> selected;
    for (const LogLine& line : lines()) {
        if (line.tag == tag) selected.push_back(line);
    }
    return selected;
}

}  // namespace zelktest
