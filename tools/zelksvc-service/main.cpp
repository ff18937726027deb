// zelksvc-service: the "zelksvc" binder service. It registers with the service manager, serves
// both transactions on a binder thread pool and prints what it receives.

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <utils/String16.h>

#include "IZelksvc.h"
#include "TemperatureList.h"
#include "ZelkService.h"

namespace {

constexpr int kUsageError = 2;

void printUsage(FILE* out) {
    fprintf(out,
            "Usage: zelksvc-service [OPTION]...\n"
            "Registers the \"zelksvc\" binder service and serves it until killed.\n"
            "\n"
            "Options:\n"
            "  --temperatures V1,V2,...  values that getTemperatureValues() returns (strtof\n"
            "                            syntax, hex floats such as -0x0p+0 included)\n"
            "  --record FILE             append each setAppInfo to FILE, synced before the reply\n"
            "  --threads N               binder threads serving calls (default 4, at least 1)\n"
            "  --delay-ms N              take N ms over every transaction\n"
            "  --die-on-set-app-info     exit inside the first setAppInfo, before replying\n"
            "  --reply-count N           getTemperatureValues replies with count N (any int32)\n"
            "                            in place of the number of values that follow\n"
            "  --reply-cut N             and with its last N bytes cut off\n"
            "  --temperature-count N     serve N values -40 + 0.125 * (i %% 1024) instead\n"
            "  --name NAME               register as NAME instead of \"zelksvc\"\n"
            "  --quiet                   print nothing per transaction\n"
            "  --driver PATH             binder device to serve on (default: libbinder's own,\n"
            "                            /dev/vndbinder)\n"
            "  --help                    show this help\n");
}

[[noreturn]] void usageError(const std::string& message) {
    fprintf(stderr, "zelksvc-service: %s\nTry 'zelksvc-service --help' for more information.\n",
            message.c_str());
    exit(kUsageError);
}

unsigned parseCount(const std::string& option, const std::string& text, unsigned minimum) {
    char* end = nullptr;
    const unsigned long value = strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || text[0] == '-' || value < minimum || value > 100000) {
        usageError("'" + option + "' wants a number from " + std::to_string(minimum) +
                   ", got '" + text + "'");
    }
    return static_cast<unsigned>(value);
}

int32_t parseInt32(const std::string& option, const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long long value = strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
        usageError("'" + option + "' wants a 32-bit integer, got '" + text + "'");
    }
    return static_cast<int32_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
    ZelkServiceOptions options;
    unsigned threads = 4;
    std::string driver;
    std::string name = kZelkServiceName;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError("option '" + arg + "' needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            return 0;
        } else if (arg == "--temperatures") {
            const std::string list = value();
            options.temperatures.clear();
            if (!parseTemperatureList(list, &options.temperatures)) {
                usageError("'--temperatures' wants numbers separated by commas, got '" + list +
                           "'");
            }
        } else if (arg == "--record") {
            options.recordPath = value();
        } else if (arg == "--threads") {
            threads = parseCount(arg, value(), 1);
        } else if (arg == "--delay-ms") {
            options.delayMs = parseCount(arg, value(), 0);
        } else if (arg == "--reply-count") {
            options.replyCount = parseInt32(arg, value());
        } else if (arg == "--reply-cut") {
            options.replyCut = parseCount(arg, value(), 0);
        } else if (arg == "--temperature-count") {
            const unsigned count = parseCount(arg, value(), 0);
            options.temperatures.clear();
            for (unsigned v = 0; v < count; ++v) {
                options.temperatures.push_back(-40.0f + 0.125f * static_cast<float>(v % 1024));
            }
        } else if (arg == "--name") {
            name = value();
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--driver") {
            driver = value();
        } else if (arg == "--die-on-set-app-info") {
            options.dieOnSetAppInfo = true;
        } else {
            usageError("unknown argument '" + arg + "'");
        }
    }

    // The main thread joins the pool below; the driver may ask for threads - 1 more.
    android::sp<android::ProcessState> process =
            driver.empty() ? android::ProcessState::self()
                           : android::ProcessState::initWithDriver(driver.c_str());
    process->setThreadPoolMaxThreadCount(threads - 1);
    android::sp<ZelkService> service = new ZelkService(stdout, std::move(options));
    const android::status_t status =
            android::defaultServiceManager()->addService(android::String16(name.c_str()), service);
    if (status != android::OK) {
        fprintf(stderr, "zelksvc-service: cannot register \"%s\": status %d\n", name.c_str(),
                status);
        return 1;
    }
    printf("[zelksvc] registered \"%s\" (pid %d, %u binder threads)\n", name.c_str(), getpid(),
           threads);
    fflush(stdout);
    android::IPCThreadState::self()->joinThreadPool();
    return 0;
}
