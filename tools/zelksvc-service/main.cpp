// zelksvc-service: the "zelksvc" binder service. It registers with the service manager, serves
// both transactions on a binder thread pool and prints what it receives.

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <utils/String16.h>

#include "IZelksvc.h"
#include "TemperatureList.h"
#include "ToolOptions.h"
#include "ZelkService.h"

namespace {

constexpr char kProgram[] = "zelksvc-service";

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

// The counts' message names no maximum: every count stops at 100000.
unsigned countOption(const std::string& option, const std::string& text, unsigned minimum) {
    const std::optional<unsigned> value = parseCount(text, minimum, 100000);
    if (!value) {
        usageError(kProgram, option + " wants a number from " + std::to_string(minimum) +
                                     ", got '" + text + "'");
    }
    return *value;
}

int32_t parseInt32(const std::string& option, const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const int64_t value = strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
        usageError(kProgram, option + " wants a 32-bit integer, got '" + text + "'");
    }
    return static_cast<int32_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
    ZelkServiceOptions options;
    unsigned threads = 4;
    std::string driver;
    std::string name = kZelkServiceName;
    enum {
        kTemperatures = 1,
        kRecord,
        kThreads,
        kDelayMs,
        kReplyCount,
        kReplyCut,
        kTemperatureCount,
        kName,
        kQuiet,
        kDriver,
        kDieOnSetAppInfo,
    };
    static const option kLongOptions[] = {
            {"help", no_argument, nullptr, 'h'},
            {"temperatures", required_argument, nullptr, kTemperatures},
            {"record", required_argument, nullptr, kRecord},
            {"threads", required_argument, nullptr, kThreads},
            {"delay-ms", required_argument, nullptr, kDelayMs},
            {"reply-count", required_argument, nullptr, kReplyCount},
            {"reply-cut", required_argument, nullptr, kReplyCut},
            {"temperature-count", required_argument, nullptr, kTemperatureCount},
            {"name", required_argument, nullptr, kName},
            {"quiet", no_argument, nullptr, kQuiet},
            {"driver", required_argument, nullptr, kDriver},
            {"die-on-set-app-info", no_argument, nullptr, kDieOnSetAppInfo},
            {nullptr, 0, nullptr, 0},
    };
    std::string option;
    for (int opt;
         (opt = nextOption(kProgram, argc, argv, kLongOptions, &option, "argument")) != -1;) {
        const std::string value = optarg != nullptr ? optarg : "";
        switch (opt) {
            case 'h':
                printUsage(stdout);
                return 0;
            case kTemperatures:
                options.temperatures = temperatureOption(kProgram, value);
                break;
            case kRecord:
                options.recordPath = value;
                break;
            case kThreads:
                threads = countOption(option, value, 1);
                break;
            case kDelayMs:
                options.delayMs = countOption(option, value, 0);
                break;
            case kReplyCount:
                options.replyCount = parseInt32(option, value);
                break;
            case kReplyCut:
                options.replyCut = countOption(option, value, 0);
                break;
            case kTemperatureCount: {
                const unsigned count = countOption(option, value, 0);
                options.temperatures.clear();
                for (unsigned v = 0; v < count; ++v) {
                    options.temperatures.push_back(-40.0f + 0.125f * static_cast<float>(v % 1024));
                }
                break;
            }
            case kName:
                name = value;
                break;
            case kQuiet:
                options.quiet = true;
                break;
            case kDriver:
                driver = value;
                break;
            case kDieOnSetAppInfo:
                options.dieOnSetAppInfo = true;
                break;
        }
    }
    if (optind < argc) usageError(kProgram, std::string("unknown argument '") + argv[optind] + "'");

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
