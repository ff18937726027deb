// zelksvc-conformance: checks a running "zelksvc" service against the wire contract of
// docs/interface.md. It finds the service through the service manager, as the library does,
// sends it real transactions and prints one line per check, "PASS name: detail" or
// "FAIL name: detail", then "N passed, M failed".
//
// Exit status: 0 when every check passes, 1 when one fails, 2 when the service is not
// registered or the arguments are bad.

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <binder/IServiceManager.h>
#include <binder/ProcessState.h>
#include <utils/String16.h>

#include "Checks.h"
#include "IZelksvc.h"

namespace {

constexpr int kFailed = 1;
constexpr int kNotRunnable = 2;

struct Options {
    std::string name = kZelkServiceName;
    unsigned threads = 4;
    unsigned hints = 250;
};

void printUsage(FILE* out) {
    fprintf(out,
            "Usage: zelksvc-conformance [OPTION]...\n"
            "Checks the running \"zelksvc\" binder service against its wire contract: both\n"
            "transactions, their edge cases, the interface token, unknown codes and a load.\n"
            "\n"
            "Options:\n"
            "  --name NAME   check the service registered as NAME (default \"zelksvc\")\n"
            "  --threads T   threads of the load check (default 4, 1 to 64)\n"
            "  --hints N     setAppInfo transactions per thread in the load check (default\n"
            "                250, 1 to 100000)\n"
            "  --help        show this help\n"
            "\n"
            "Exit status: 0 all checks passed, 1 a check failed, 2 the service is not\n"
            "registered or the arguments are bad.\n");
}

[[noreturn]] void usageError(const std::string& message) {
    fprintf(stderr,
            "zelksvc-conformance: %s\nTry 'zelksvc-conformance --help' for more information.\n",
            message.c_str());
    exit(kNotRunnable);
}

unsigned parseCount(const std::string& option, const std::string& text, unsigned maximum) {
    char* end = nullptr;
    const unsigned long value = strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || text[0] == '-' || value < 1 || value > maximum) {
        usageError("'" + option + "' wants a number from 1 to " + std::to_string(maximum) +
                   ", got '" + text + "'");
    }
    return static_cast<unsigned>(value);
}

Options parseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError("option '" + arg + "' needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            exit(0);
        } else if (arg == "--name") {
            options.name = value();
            if (options.name.empty()) usageError("'--name' wants a service name");
        } else if (arg == "--threads") {
            options.threads = parseCount(arg, value(), 64);
        } else if (arg == "--hints") {
            options.hints = parseCount(arg, value(), 100000);
        } else {
            usageError("unknown option '" + arg + "'");
        }
    }
    return options;
}

class Report {
  public:
    void line(const char* name, const CheckResult& result) {
        printf("%s %s: %s\n", result.passed ? "PASS" : "FAIL", name, result.detail.c_str());
        fflush(stdout);
        ++(result.passed ? mPassed : mFailed);
    }
    // The summary line; returns the exit status.
    int finish() const {
        printf("%u passed, %u failed\n", mPassed, mFailed);
        return mFailed == 0 ? 0 : kFailed;
    }

  private:
    unsigned mPassed = 0;
    unsigned mFailed = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseArguments(argc, argv);
    Report report;

    // checkService never waits: a service that is not registered now is reported at once, in
    // the library's words.
    const android::sp<android::IBinder> service =
            android::defaultServiceManager()->checkService(android::String16(options.name.c_str()));
    const std::string lookup = "checkService(\"" + options.name + "\")";
    if (service == nullptr) {
        report.line("registered", {false, options.name + " not alive: " + lookup +
                                                  " found no service; expected the service "
                                                  "registered with the service manager"});
        report.finish();
        return kNotRunnable;
    }
    report.line("registered", {true, lookup + " found it"});
    report.line("set-app-info", checkSetAppInfo(service));
    report.line("set-app-info-edges", checkSetAppInfoEdges(service));
    report.line("temperatures-shape", checkTemperaturesShape(service));
    report.line("bad-token", checkBadToken(service));
    report.line("unknown-code", checkUnknownCode(service));
    report.line("load", checkLoad(service, options.threads, options.hints));
    return report.finish();
}
