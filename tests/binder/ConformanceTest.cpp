// zelksvc-conformance against live services on the kernel's driver: zelksvc-service passes
// every check, each faulty service is caught by its own check and by no other, and an absent
// service or bad arguments end with exit status 2.

#include <signal.h>
#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ServiceFixture.h"

namespace {

using zelktest::ChildProcess;
using zelktest::readFile;

// In the order the checker runs them.
const std::vector<std::string> kChecks{
        "registered",   "set-app-info", "set-app-info-edges", "temperatures-shape", "bad-token",
        "unknown-code", "load"};

struct Verdict {
    std::string check;
    bool passed;
    std::string detail;
};

struct CheckerRun {
    int exitCode;
    std::string output;
    std::vector<Verdict> verdicts;  // the "PASS name: detail" and "FAIL name: detail" lines
    std::string summary;            // the last line

    std::vector<std::string> checks() const {
        std::vector<std::string> names;
        for (const Verdict& v : verdicts) names.push_back(v.check);
        return names;
    }
};

CheckerRun runChecker(const std::vector<std::string>& args) {
    const std::string outputPath = zelktest::scratchFile("conformance-output");
    std::vector<std::string> argv{ZELK_CONFORMANCE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess checker(argv, outputPath);
    CheckerRun run{checker.wait(), readFile(outputPath), {}, ""};
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        run.summary = line;
        const size_t colon = line.find(": ");
        const bool verdict = line.rfind("PASS ", 0) == 0 || line.rfind("FAIL ", 0) == 0;
        if (colon == std::string::npos || !verdict) continue;
        run.verdicts.push_back({line.substr(5, colon - 5), line[0] == 'P', line.substr(colon + 2)});
    }
    return run;
}

class Conformance : public zelktest::ServiceFixture {};

TEST_F(Conformance, ZelksvcServicePassesEveryCheck) {
    startService({"--quiet", "--temperatures", "36.5,41.25"}, false);
    const CheckerRun run = runChecker({});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.checks(), kChecks) << run.output;
    for (const Verdict& v : run.verdicts) EXPECT_TRUE(v.passed) << v.check << ": " << v.detail;
    EXPECT_EQ(run.summary, "7 passed, 0 failed");
    // The default load, with its figures.
    EXPECT_NE(run.output.find("1000 setAppInfo transactions (4 threads x 250), each 0 (OK); "
                              "latency p50 "),
              std::string::npos)
            << run.output;
    printf("%s", run.output.c_str());
}

// A service with one mistake, and the check that must name it.
struct FaultCase {
    const char* fault;
    std::vector<std::string> service;
    const char* check;
    const char* detail;  // part of that check's FAIL line
};

TEST_F(Conformance, EachFaultyServiceIsCaughtByItsOwnCheckAlone) {
    const std::string faulty = ZELK_FAULTY_SERVICE_PROGRAM;
    const std::string good = ZELK_SERVICE_PROGRAM;
    const std::vector<FaultCase> cases{
            {"first setAppInfo refused",
             {faulty, "--fault", "first-set-app-info-refused"},
             "set-app-info",
             "expected 0 (OK), got -38 (INVALID_OPERATION)"},
            {"long package refused",
             {faulty, "--fault", "long-package-refused"},
             "set-app-info-edges",
             "64 KiB package name: expected 0 (OK), got -22 (BAD_VALUE)"},
            {"AIDL-style reply",
             {faulty, "--fault", "aidl-reply"},
             "temperatures-shape",
             "a status word before the count (AIDL-style reply?): got 0, then count 2 and 2 "
             "floats (16 bytes)"},
            {"count above the values",
             {good, "--quiet", "--temperatures", "36.5,41.25,-0", "--reply-count", "5"},
             "temperatures-shape",
             "5 values announced, 3 sent"},
            {"count below the values",
             {good, "--quiet", "--temperatures", "36.5,41.25,-0", "--reply-count", "1"},
             "temperatures-shape",
             "1 values announced, 3 sent"},
            {"negative count",
             {good, "--quiet", "--reply-count", "-1"},
             "temperatures-shape",
             "got a negative count -1 and 0 floats (4 bytes)"},
            {"reply cut short",
             {good, "--quiet", "--temperatures", "36.5,41.25", "--reply-cut", "2"},
             "temperatures-shape",
             "got 10 bytes, not a whole number of 4-byte items"},
            {"no count at all",
             {good, "--quiet", "--reply-cut", "4"},
             "temperatures-shape",
             "got 0 bytes, too few to hold the count"},
            {"any token accepted",
             {faulty, "--fault", "any-token"},
             "bad-token",
             "setAppInfo got 0 (OK); getTemperatureValues got 0 (OK)"},
            {"unknown codes accepted",
             {faulty, "--fault", "unknown-code-ok"},
             "unknown-code",
             "code 3 got 0 (OK); code 16777215 got 0 (OK)"},
            {"table full after 100 hints",
             {faulty, "--fault", "table-full"},
             "load",
             "200 setAppInfo transactions (4 threads x 50): expected each 0 (OK), 106 did not "
             "(106 got -12 (NO_MEMORY))"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.fault);
        startProgram(c.service);
        const CheckerRun run = runChecker({"--hints", "50"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.checks(), kChecks) << run.output;
        for (const Verdict& v : run.verdicts) {
            EXPECT_EQ(v.passed, v.check != c.check) << v.check << ": " << v.detail;
            if (v.check != c.check) continue;
            EXPECT_NE(v.detail.find(c.detail), std::string::npos) << v.detail;
            printf("%-28s FAIL %s: %s\n", c.fault, c.check, v.detail.c_str());
        }
        EXPECT_EQ(run.summary, "6 passed, 1 failed");
        stopService();
    }
}

// --name checks a service beside the real one, which keeps "zelksvc".
TEST_F(Conformance, NameChecksAServiceBesideTheRealOne) {
    constexpr char kOther[] = "zelksvc.candidate";
    startService({"--quiet"}, false);
    ChildProcess candidate({ZELK_FAULTY_SERVICE_PROGRAM, "--fault", "any-token", "--name", kOther},
                           zelktest::scratchFile("candidate-output"), zelktest::Domain::kService);
    ASSERT_TRUE(zelktest::waitForRegistration(true, std::chrono::milliseconds(5000), kOther));

    const CheckerRun checked = runChecker({"--name", kOther, "--hints", "10"});
    EXPECT_EQ(checked.exitCode, 1) << checked.output;
    ASSERT_EQ(checked.verdicts.size(), kChecks.size()) << checked.output;
    EXPECT_EQ(checked.verdicts[0].detail, "checkService(\"zelksvc.candidate\") found it");
    EXPECT_FALSE(checked.verdicts[4].passed) << checked.output;
    EXPECT_EQ(checked.summary, "6 passed, 1 failed");
    const CheckerRun real = runChecker({"--hints", "10"});
    EXPECT_EQ(real.exitCode, 0) << real.output;

    candidate.kill(SIGKILL);
    EXPECT_TRUE(zelktest::waitForRegistration(false, std::chrono::milliseconds(5000), kOther));
}

TEST_F(Conformance, AbsentServiceAndBadArgumentsExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
            {{}, "FAIL registered: zelksvc not alive: checkService(\"zelksvc\") found no service"},
            {{"--name", "zelksvc.nowhere"}, "FAIL registered: zelksvc.nowhere not alive"},
            {{"--threads", "0"}, "'--threads' wants a number from 1 to 64, got '0'"},
            {{"--hints", "100001"}, "'--hints' wants a number from 1 to 100000, got '100001'"},
            {{"--hints"}, "option '--hints' needs a value"},
            {{"--name", ""}, "'--name' wants a service name"},
            {{"--check", "load"}, "unknown option '--check'"},
    };
    for (const auto& c : cases) {
        const CheckerRun run = runChecker(c.args);
        SCOPED_TRACE(run.output);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos);
    }
    // Absent: the one check, then the summary.
    EXPECT_EQ(runChecker({}).summary, "0 passed, 1 failed");
}

}  // namespace
