// zelksvc-conformance: checks a running "zelksvc" service against the wire contract of
// docs/interface.md. It finds the service through the service manager, as the library does,
// sends it real transactions and prints one line per check, "PASS name: detail" or
// "FAIL name: detail", then "N passed, M failed".
//
// Every transaction has a deadline (--timeout): one with no answer by then fails its check, is
// left behind on its thread, and the next check runs. The process then ends with _exit, so that
// a stuck binder thread cannot keep it alive.
//
// Exit status: 0 when every check passes, 1 when one fails, 2 when the binder driver's node
// cannot be opened, the service is not registered, the arguments are bad or the JUnit report
// cannot be written.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CheckList.h"
#include "Checks.h"
#include "Deadline.h"
#include "IZelksvc.h"
#include "JUnitReport.h"
#include "ServiceLink.h"
#include "ToolOptions.h"
#include "VisibleText.h"

namespace {

constexpr char kProgram[] = "zelksvc-conformance";
constexpr int kFailed = 1;
constexpr int kNotRunnable = 2;

struct Options {
    CheckSettings settings;  // --name, --threads, --hints
    unsigned timeoutSeconds = 5;
    std::string junit;
    std::set<std::string> only;  // --check; empty: every check
};

void printUsage(FILE* out) {
    fprintf(out,
            "Usage: zelksvc-conformance [OPTION]...\n"
            "Checks the running \"zelksvc\" binder service against its wire contract: both\n"
            "transactions, their edge cases, the interface token and descriptor, unknown codes,\n"
            "a load and hostile requests.\n"
            "\n"
            "Options:\n"
            "  --name NAME        check the service registered as NAME (default \"zelksvc\")\n"
            "  --threads T        threads of the load check (default 4, 1 to 64)\n"
            "  --hints N          setAppInfo transactions per thread in the load check (default\n"
            "                     250, 1 to 100000)\n"
            "  --timeout SECONDS  deadline of every transaction (default 5, 1 to 3600)\n"
            "  --check NAME,...   run only these checks (and \"registered\" first)\n"
            "  --list             list the checks and exit\n"
            "  --junit FILE       also write the results to FILE as a JUnit XML report\n"
            "  --help             show this help\n"
            "\n"
            "Exit status: 0 all checks passed, 1 a check failed, 2 the binder driver's node\n"
            "cannot be opened, the service is not registered, the arguments are bad or the\n"
            "JUnit report cannot be written.\n");
}

unsigned countOption(const std::string& option, const std::string& text, unsigned maximum) {
    const std::optional<unsigned> value = parseCount(text, 1, maximum);
    if (!value) {
        usageError(kProgram, option + " wants a number from 1 to " + std::to_string(maximum) +
                                     ", got '" + text + "'");
    }
    return *value;
}

std::set<std::string> checkNames(const std::string& list) {
    std::set<std::string> names;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        bool known = false;
        for (const ConformanceCheck& check : conformanceChecks())
            known = known || name == check.name;
        if (!known) {
            usageError(kProgram, "unknown check '" + name + "' (--list shows the checks)");
        }
        names.insert(name);
        start = comma + 1;
    }
    return names;
}

Options parseArguments(int argc, char** argv) {
    Options options;
    enum { kName = 1, kThreads, kHints, kTimeout, kCheck, kList, kJunit };
    static const option kLongOptions[] = {
            {"help", no_argument, nullptr, 'h'},
            {"name", required_argument, nullptr, kName},
            {"threads", required_argument, nullptr, kThreads},
            {"hints", required_argument, nullptr, kHints},
            {"timeout", required_argument, nullptr, kTimeout},
            {"check", required_argument, nullptr, kCheck},
            {"list", no_argument, nullptr, kList},
            {"junit", required_argument, nullptr, kJunit},
            {nullptr, 0, nullptr, 0},
    };
    std::string option;
    for (int opt; (opt = nextOption(kProgram, argc, argv, kLongOptions, &option)) != -1;) {
        const std::string value = optarg != nullptr ? optarg : "";
        switch (opt) {
            case 'h':
                printUsage(stdout);
                exit(0);
            case kName:
                options.settings.name = value;
                if (options.settings.name.empty())
                    usageError(kProgram, "'--name' wants a service name");
                break;
            case kThreads:
                options.settings.threads = countOption(option, value, 64);
                break;
            case kHints:
                options.settings.hints = countOption(option, value, 100000);
                break;
            case kTimeout:
                options.timeoutSeconds = countOption(option, value, 3600);
                break;
            case kCheck:
                options.only = checkNames(value);
                break;
            case kList:
                for (const ConformanceCheck& check : conformanceChecks())
                    printf("%-22s %s\n", check.name, check.summary);
                exit(0);
            case kJunit:
                options.junit = value;
                if (options.junit.empty()) usageError(kProgram, "'--junit' wants a file name");
                break;
        }
    }
    if (optind < argc) usageError(kProgram, std::string("unknown option '") + argv[optind] + "'");
    return options;
}

class Report {
  public:
    explicit Report(std::string junit) : mJunit(std::move(junit)) {}

    void line(const char* name, const CheckResult& result, double seconds) {
        printf("%s %s: %s\n", result.passed ? "PASS" : "FAIL", name,
               visibleText(result.detail).c_str());
        fflush(stdout);
        ++(result.passed ? mPassed : mFailed);
        mRecords.push_back({name, result, seconds});
    }

    // The summary line and the JUnit report; then the process ends with `status`, or with 1
    // when some check failed.
    [[noreturn]] void finish(int status) {
        printf("%u passed, %u failed\n", mPassed, mFailed);
        if (status == 0 && mFailed > 0) status = kFailed;
        if (!mJunit.empty() && !writeJUnitReport(mJunit, mRecords)) status = kNotRunnable;
        fflush(stdout);
        fflush(stderr);
        // A transaction left behind still blocks its thread inside libbinder: exit without
        // running the destructors that would tear libbinder down under it.
        if (anyCallAbandoned()) _exit(status);
        exit(status);
    }

  private:
    const std::string mJunit;
    std::vector<CheckRecord> mRecords;
    unsigned mPassed = 0;
    unsigned mFailed = 0;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseArguments(argc, argv);
    if (const std::optional<std::string> problem = binderDriverProblem()) {
        fprintf(stderr,
                "%s: cannot open the binder driver's node (%s), through which it reaches the "
                "service: run it where the service runs, on the device or in the binder VM\n",
                kProgram, problem->c_str());
        return kNotRunnable;
    }
    const std::chrono::milliseconds timeout(std::chrono::seconds(options.timeoutSeconds));
    Report report(options.junit);

    // checkService never waits for a service: one that is not registered now is reported at
    // once, in the library's words.
    auto start = std::chrono::steady_clock::now();
    android::sp<android::IBinder> service;
    const std::string lookup = "checkService(\"" + options.settings.name + "\")";
    if (!lookUpService(options.settings.name, timeout, &service)) {
        report.line("registered",
                    {false, noAnswerText(timeout) + " from the service manager to " + lookup},
                    secondsSince(start));
        report.finish(kNotRunnable);
    }
    if (service == nullptr) {
        report.line("registered",
                    {false, options.settings.name + " not alive: " + lookup +
                                    " found no service; expected the service registered with "
                                    "the service manager"},
                    secondsSince(start));
        report.finish(kNotRunnable);
    }
    report.line("registered", {true, lookup + " found it"}, secondsSince(start));

    ServiceLink link(service, timeout);
    for (const ConformanceCheck& check : conformanceChecks()) {
        if (!check.run || (!options.only.empty() && options.only.count(check.name) == 0)) {
            continue;
        }
        start = std::chrono::steady_clock::now();
        CheckResult result = check.run(link, options.settings);
        // A call with no answer ended the check; its own words then are those of the call.
        if (std::optional<std::string> noAnswer = link.takeNoAnswer()) {
            result = {false, *noAnswer};
        }
        report.line(check.name, result, secondsSince(start));
    }
    report.finish(0);
}
