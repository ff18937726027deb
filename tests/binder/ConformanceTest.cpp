// zelksvc-conformance against live services on the kernel's driver: zelksvc-service passes
// every check, each faulty service is caught by its own check and by no other, a hung service
// costs one deadline and no more, the JUnit report says what the lines say, and an absent
// service or bad arguments end with exit status 2.

#include <signal.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "ChildProcess.h"
#include "ServiceFixture.h"
#include "WireGolden.h"

namespace {

using zelktest::ChildProcess;
using zelktest::goldenBytes;
using zelktest::readFile;

// In the order the checker runs them.
const std::vector<std::string> kChecks{
        "registered",   "interface-descriptor", "set-app-info", "set-app-info-edges",
        "temperatures-shape", "bad-token", "token-layout", "unknown-code", "load", "robustness"};

// Far above any run's own bound here (each check's deadline plus the load's): reaching it means
// the checker hung.
constexpr std::chrono::seconds kCheckerHung(120);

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
    std::set<std::string> failed() const {
        std::set<std::string> names;
        for (const Verdict& v : verdicts) {
            if (!v.passed) names.insert(v.check);
        }
        return names;
    }
};

CheckerRun runChecker(const std::vector<std::string>& args) {
    const std::string outputPath = zelktest::scratchFile("conformance-output");
    std::vector<std::string> argv{ZELK_CONFORMANCE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess checker(argv, outputPath);
    const int exitCode = checker.waitFor(kCheckerHung);
    CheckerRun run{exitCode, readFile(outputPath), {}, ""};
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

// A JUnit report as CI systems read it: the suite's counts, and per testcase its name, time and
// failure text.
struct JUnitCase {
    std::string name;
    bool hasTime;
    bool failed;
    std::string failure;
};

struct JUnit {
    bool parsed = false;
    std::string suite;
    int tests = -1;
    int failures = -1;
    std::vector<JUnitCase> cases;
};

JUnit readJUnit(const std::string& path) {
    JUnit report;
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return report;
    const tinyxml2::XMLElement* suite = document.FirstChildElement("testsuite");
    if (suite == nullptr) return report;
    report.parsed = true;
    report.suite = suite->Attribute("name") != nullptr ? suite->Attribute("name") : "";
    report.tests = suite->IntAttribute("tests", -1);
    report.failures = suite->IntAttribute("failures", -1);
    for (const tinyxml2::XMLElement* c = suite->FirstChildElement("testcase"); c != nullptr;
         c = c->NextSiblingElement("testcase")) {
        const tinyxml2::XMLElement* failure = c->FirstChildElement("failure");
        report.cases.push_back(
                {c->Attribute("name") != nullptr ? c->Attribute("name") : "",
                 c->Attribute("time") != nullptr, failure != nullptr,
                 failure != nullptr && failure->GetText() != nullptr ? failure->GetText() : ""});
    }
    return report;
}

class Conformance : public zelktest::ServiceFixture {};

TEST_F(Conformance, ZelksvcServicePassesEveryCheckAndItsReportSaysSo) {
    startService({"--quiet", "--temperatures", "36.5,41.25"}, false);
    const std::string junit = zelktest::scratchFile("conformance-junit.xml");
    const CheckerRun run = runChecker({"--junit", junit});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.checks(), kChecks) << run.output;
    for (const Verdict& v : run.verdicts) EXPECT_TRUE(v.passed) << v.check << ": " << v.detail;
    EXPECT_EQ(run.summary, "10 passed, 0 failed");
    // The default load, with its figures, and the driver's limit that the search found: the
    // whole of libbinder's 1 MiB - 8 KiB mapping.
    EXPECT_NE(run.output.find("setAppInfo(77, \"appone\", \"2.1\") 1000 times (4 threads x "
                              "250), each 0 (OK); latency p50 "),
              std::string::npos)
            << run.output;
    const std::string largest = "the largest that the driver carried: 1040384 bytes";
    EXPECT_NE(run.output.find(largest), std::string::npos) << run.output;
    printf("%s", run.output.c_str());

    const JUnit report = readJUnit(junit);
    ASSERT_TRUE(report.parsed) << readFile(junit);
    EXPECT_EQ(report.suite, "zelksvc-conformance");
    EXPECT_EQ(report.tests, static_cast<int>(kChecks.size()));
    EXPECT_EQ(report.failures, 0);
    std::vector<std::string> names;
    for (const JUnitCase& c : report.cases) {
        names.push_back(c.name);
        EXPECT_TRUE(c.hasTime) << c.name;
        EXPECT_FALSE(c.failed) << c.name;
    }
    EXPECT_EQ(names, kChecks);
}

// The report names each setAppInfo it sent as the service decodes it, so that a writer can
// compare the two: here with what zelksvc-service recorded, call by call.
TEST_F(Conformance, TheReportNamesEachCallAsTheServiceDecodedIt) {
    startService({"--quiet"});
    const CheckerRun run = runChecker({"--check", "set-app-info,set-app-info-edges"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string longName(size_t{64} * 1024, 'p');
    const struct {
        int pid;
        const std::string pkg_name;
        const char* ver;
        const char* named;
    } calls[] = {
            {77, "appone", "2.1", "setAppInfo(77, \"appone\", \"2.1\") got 0 (OK)"},
            {77, "appone", "", "setAppInfo(77, \"appone\", \"\")"},
            {-1, "appone", "2.1", "setAppInfo(-1 (0xffffffff), \"appone\", \"2.1\")"},
            {77, longName, "2.1", "setAppInfo(77, \"pppppppppppppppp...\" (65536 bytes), \"2.1\")"},
            {77, "appone", "2.1", "then setAppInfo(77, \"appone\", \"2.1\") got 0 (OK)"},
    };
    const std::vector<zelktest::Received> received = this->received();
    ASSERT_EQ(received.size(), std::size(calls)) << run.output;
    size_t from = 0;
    for (size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(calls[i].named);
        EXPECT_EQ(received[i].pid, calls[i].pid);
        EXPECT_EQ(received[i].pkg_name, calls[i].pkg_name);
        EXPECT_EQ(received[i].ver, calls[i].ver);
        // In the order sent.
        from = run.output.find(calls[i].named, from);
        ASSERT_NE(from, std::string::npos) << run.output;
    }
}

// A service with one mistake, the checks that must catch it, and part of a FAIL line; what no
// line of the run may say; the checks the run picks (--check), when not every one.
struct FaultCase {
    const char* fault;
    std::vector<std::string> service;
    std::set<std::string> checks;
    std::string detail;
    std::string unsaid = "";
    std::set<std::string> picked = {};
};

// Bytes as the checker prints them, four a group: "00000080 ffffffff ...".
std::string hexGroups(const std::vector<uint8_t>& bytes) {
    std::string hex;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char pair[4];
        snprintf(pair, sizeof(pair), "%s%02x", i > 0 && i % 4 == 0 ? " " : "", bytes[i]);
        hex += pair;
    }
    return hex;
}

// Faults in reading the token and the fields, each on the versions where it can be made.
const std::vector<FaultCase>& faultsInReading() {
    static const std::vector<FaultCase> kCases = [] {
        const std::string faulty = ZELK_FAULTY_SERVICE_PROGRAM;
        const std::vector<uint8_t> golden = goldenBytes(zelktest::kGoldenAppInfos[0].record);
        const bool headerWord = zelktest::kBuildAndroidVersion >= 11;
        const std::string died =
                " got -32 (DEAD_OBJECT), which says the service died (not a refusal)";
        std::vector<FaultCase> cases{
                // A death is no refusal, in either check that sends a wrong token.
                {"death on a wrong token",
                 {faulty, "--fault", "die-on-wrong-token"},
                 {"bad-token"},
                 "setAppInfo(77, \"appone\", \"2.1\") under the token \"Zelksvx\"" + died,
                 "",
                 {"bad-token"}},
                {"death on the other version's token layout",
                 {faulty, "--fault", "die-on-wrong-token"},
                 {"token-layout"},
                 "'s token layout" + died,
                 "",
                 {"token-layout"}},
                // It answers every request: no line may say that it stopped.
                {"every setAppInfo refused with INVALID_OPERATION",
                 {faulty, "--fault", "set-app-info-invalid-operation"},
                 {"set-app-info", "set-app-info-edges", "load", "robustness"},
                 "afterwards, setAppInfo(77, \"appone\", \"2.1\"): expected 0 (OK), got -38 "
                 "(INVALID_OPERATION)",
                 "stopped answering"},
                {"every setAppInfo refused with INVALID_OPERATION, robustness alone",
                 {faulty, "--fault", "set-app-info-invalid-operation"},
                 {"robustness"},
                 "after the golden request truncated to 0 of " + std::to_string(golden.size()) +
                         " bytes: then setAppInfo(77, \"appone\", \"2.1\") got -38 "
                         "(INVALID_OPERATION); expected 0 (OK); the request: code 1, 0 bytes: "
                         "(none); 0 hostile requests survived before it",
                 "stopped answering",
                 {"robustness"}},
                // The checker reads the empty reply without a log line of its own in the report.
                {"every unknown code answered with 0, the interface transaction too",
                 {faulty, "--fault", "any-code-ok"},
                 {"interface-descriptor", "unknown-code"},
                 "got 0 (OK) and no String16 (a reply of 0 bytes)",
                 "NULL string"},
        };
        // Each length field at its offset in the build's token layout; the hostile requests
        // before it (the truncations, then 4 per field before) survived.
        const struct {
            const char* fault;
            const char* field;
            size_t at;
            size_t fieldsBefore;
        } lengths[] = {
                {"abort-on-token-length", "the token's", headerWord ? 12u : 8u, 0},
                {"abort-on-package-length", "the package name's", headerWord ? 36u : 32u, 1},
                {"abort-on-version-length", "the version's", headerWord ? 48u : 44u, 2},
        };
        for (const auto& length : lengths) {
            std::vector<uint8_t> request = golden;
            memset(request.data() + length.at, 0xff, 4);
            cases.push_back({length.fault,
                             {faulty, "--fault", length.fault},
                             {"robustness"},
                             "the service died on the golden request with " +
                                     std::string(length.field) +
                                     " length set to -1: it got -32 (DEAD_OBJECT); the request: "
                                     "code 1, " +
                                     std::to_string(golden.size()) +
                                     " bytes: " + hexGroups(request) + "; " +
                                     std::to_string(golden.size() + 4 * length.fieldsBefore) +
                                     " hostile requests survived before it"});
        }
        // Android 10's token has no header word to leave unchecked.
        if (headerWord) {
            cases.push_back({"header word not checked",
                             {faulty, "--fault", "header-word-unchecked"},
                             {"token-layout"},
                             "setAppInfo(77, \"appone\", \"2.1\") with the header word 'SYST' "
                             "got 0 (OK)"});
        }
        return cases;
    }();
    return kCases;
}

TEST_F(Conformance, EachFaultyServiceIsCaughtByItsOwnCheckAlone) {
    const std::string faulty = ZELK_FAULTY_SERVICE_PROGRAM;
    const std::string good = ZELK_SERVICE_PROGRAM;
    // The requests' sizes and bytes are the build's Android version's.
    const std::vector<uint8_t> golden = goldenBytes(zelktest::kGoldenAppInfos[0].record);
    const std::vector<uint8_t> token = goldenBytes(zelktest::kGoldenTemperatureRequest);
    const std::string goldenSize = std::to_string(golden.size());
    const std::string tokenSize = std::to_string(token.size());
    // setAppInfo requests that reach the service before the load: set-app-info's one,
    // set-app-info-edges' three and its follow-up, bad-token's one and token-layout's (one, and
    // from Android 11 one with the system header word).
    const int hintsBeforeLoad = zelktest::kBuildAndroidVersion >= 11 ? 8 : 7;
    const std::string refusedByFullTable = std::to_string(200 - (100 - hintsBeforeLoad));
    std::vector<FaultCase> cases{
            {"hostile descriptor, quoted visibly",
             {faulty, "--fault", "hostile-descriptor"},
             {"interface-descriptor"},
             "got 0 (OK) and \"Zelk\\x01svc\\x1b[31m\\xef\\xbf\\xbe\""},
            {"interface transaction not passed on",
             {faulty, "--fault", "no-interface-transaction"},
             {"interface-descriptor"},
             "INTERFACE_TRANSACTION: expected 0 (OK) and \"Zelksvc\""},
            {"first setAppInfo refused",
             {faulty, "--fault", "first-set-app-info-refused"},
             {"set-app-info"},
             "expected 0 (OK), got -38 (INVALID_OPERATION)"},
            {"long package refused",
             {faulty, "--fault", "long-package-refused"},
             {"set-app-info-edges"},
             "setAppInfo(77, \"pppppppppppppppp...\" (65536 bytes), \"2.1\"): expected 0 (OK), "
             "got -22 (BAD_VALUE)"},
            {"AIDL-style reply",
             {faulty, "--fault", "aidl-reply"},
             {"temperatures-shape"},
             "a status word before the count (AIDL-style reply?): got 0, then count 2 and 2 "
             "floats (16 bytes)"},
            {"count above the values",
             {good, "--quiet", "--temperatures", "36.5,41.25,-0", "--reply-count", "5"},
             {"temperatures-shape"},
             "5 values announced, 3 sent"},
            {"count below the values",
             {good, "--quiet", "--temperatures", "36.5,41.25,-0", "--reply-count", "1"},
             {"temperatures-shape"},
             "1 values announced, 3 sent"},
            {"negative count",
             {good, "--quiet", "--reply-count", "-1"},
             {"temperatures-shape"},
             "got a negative count -1 and 0 floats (4 bytes)"},
            {"reply cut short",
             {good, "--quiet", "--temperatures", "36.5,41.25", "--reply-cut", "2"},
             {"temperatures-shape"},
             "got 10 bytes, not a whole number of 4-byte items"},
            {"no count at all",
             {good, "--quiet", "--reply-cut", "4"},
             {"temperatures-shape"},
             "got 0 bytes, too few to hold the count"},
            // Skipping the token, it reads the other version's layout too.
            {"any token accepted",
             {faulty, "--fault", "any-token"},
             {"bad-token", "token-layout"},
             "setAppInfo(77, \"appone\", \"2.1\") under the token \"Zelksvx\" got 0 (OK); "
             "getTemperatureValues() under the token \"Zelksvx\" got 0 (OK)"},
            // Refusing the wrong token on one transaction is not enough.
            {"wrong token accepted by getTemperatureValues alone",
             {faulty, "--fault", "one-token-checked"},
             {"bad-token"},
             "(CHECK_INTERFACE answers -1 (PERMISSION_DENIED)); getTemperatureValues() under the "
             "token \"Zelksvx\" got 0 (OK)"},
            // A status that the kernel gives when it delivered nothing is no refusal: under a
            // missing SELinux rule every request gets it.
            {"wrong token answered as undelivered",
             {faulty, "--fault", "wrong-token-undelivered"},
             {"bad-token", "token-layout"},
             "got -2147483646 (FAILED_TRANSACTION), which says the request did not reach the "
             "service (not a refusal)"},
            {"unknown codes accepted",
             {faulty, "--fault", "unknown-code-ok"},
             {"unknown-code"},
             "code 3 got 0 (OK); code 16777215 got 0 (OK)"},
            // Any refusal but BBinder's own is a fault too.
            {"unknown codes refused with BAD_VALUE",
             {faulty, "--fault", "unknown-code-bad-value"},
             {"unknown-code"},
             "code 3 got -22 (BAD_VALUE); code 16777215 got -22 (BAD_VALUE)"},
            // The edge cases themselves are answered; the request after them is not (one
            // deadline, then the service's other binder threads serve the later checks).
            {"no answer after the edge cases",
             {faulty, "--fault", "hang-after-long-package"},
             {"set-app-info-edges"},
             "no answer within 5 s (code 1, a " + goldenSize + "-byte request)"},
            // A full table refuses every hint after the load too, the follow-ups of the hostile
            // requests among them.
            {"table full after 100 hints",
             {faulty, "--fault", "table-full"},
             {"load", "robustness"},
             "setAppInfo(77, \"appone\", \"2.1\") 200 times (4 threads x 50): expected each "
             "0 (OK), " +
                     refusedByFullTable + " did not (" + refusedByFullTable +
                     " got -12 (NO_MEMORY))"},
            {"abort on a truncated request",
             {faulty, "--fault", "abort-on-truncated"},
             {"robustness"},
             "the service died on the golden request truncated to " + tokenSize + " of " +
                     goldenSize + " bytes: it got -32 (DEAD_OBJECT); the request: code 1, " +
                     tokenSize + " bytes: " + hexGroups(token) + "; " + tokenSize +
                     " hostile requests survived before it"},
            // Whether the service handles the one-way before its follow-up or after, the death
            // is laid to it.
            {"abort on a one-way call",
             {faulty, "--fault", "abort-on-one-way"},
             {"robustness"},
             "the service died on setAppInfo sent one-way (FLAG_ONEWAY)"},
            {"abort after the follow-up of a one-way call",
             {faulty, "--fault", "abort-late-on-one-way"},
             {"robustness"},
             "the service died on setAppInfo sent one-way (FLAG_ONEWAY), seen only at the next "
             "request (getTemperatureValues sent one-way (FLAG_ONEWAY))"},
            {"death on a large request",
             {faulty, "--fault", "die-on-large"},
             {"robustness"},
             "the service died on a 256 KiB request (the golden one, then zero bytes): it got "
             "-32 (DEAD_OBJECT); the request: code 1, 262144 bytes: " +
                     hexGroups(golden) + ", then " + std::to_string(262144 - golden.size()) +
                     " zero bytes"},
    };
    cases.insert(cases.end(), faultsInReading().begin(), faultsInReading().end());
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.fault);
        startProgram(c.service);
        const std::string junit = zelktest::scratchFile("conformance-junit.xml");
        std::vector<std::string> args{"--hints", "50", "--junit", junit};
        std::vector<std::string> ran;
        for (const std::string& check : kChecks) {
            if (c.picked.empty() || check == "registered" || c.picked.count(check) == 1) {
                ran.push_back(check);
            }
        }
        if (!c.picked.empty()) {
            std::string list;
            for (const std::string& check : c.picked) list += (list.empty() ? "" : ",") + check;
            args.insert(args.end(), {"--check", list});
        }
        const CheckerRun run = runChecker(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.checks(), ran) << run.output;
        EXPECT_EQ(run.failed(), c.checks) << run.output;
        if (!c.unsaid.empty()) {
            EXPECT_EQ(run.output.find(c.unsaid), std::string::npos) << run.output;
        }
        bool named = false;
        for (const Verdict& v : run.verdicts) {
            if (v.passed) continue;
            named = named || v.detail.find(c.detail) != std::string::npos;
            printf("%-36s FAIL %s: %s\n", c.fault, v.check.c_str(), v.detail.c_str());
        }
        EXPECT_TRUE(named) << "no FAIL line says: " << c.detail;
        const std::string summary = std::to_string(ran.size() - c.checks.size()) + " passed, " +
                                    std::to_string(c.checks.size()) + " failed";
        EXPECT_EQ(run.summary, summary);

        // The report holds one failure per failed check, with the line's detail.
        const JUnit report = readJUnit(junit);
        ASSERT_TRUE(report.parsed) << readFile(junit);
        EXPECT_EQ(report.failures, static_cast<int>(c.checks.size()));
        for (const JUnitCase& testcase : report.cases) {
            EXPECT_EQ(testcase.failed, c.checks.count(testcase.name) == 1) << testcase.name;
            for (const Verdict& v : run.verdicts) {
                if (v.check == testcase.name && !v.passed) {
                    EXPECT_EQ(testcase.failure, v.detail);
                }
            }
        }
        stopService();
    }
}

// A service whose first setAppInfo never returns: that check fails on its deadline, the others
// are served by the service's other binder threads, and the checker ends although one of its
// threads is still blocked in the driver.
TEST_F(Conformance, AHungTransactionCostsItsDeadlineAndTheCheckerEnds) {
    startProgram({ZELK_FAULTY_SERVICE_PROGRAM, "--fault", "hang-first-set-app-info"});
    const std::string junit = zelktest::scratchFile("conformance-junit.xml");
    const auto start = std::chrono::steady_clock::now();
    const CheckerRun run = runChecker({"--timeout", "1", "--hints", "50", "--junit", junit});
    const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_NE(run.exitCode, ChildProcess::kStillRunning) << "the checker hung:\n" << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(run.checks(), kChecks) << run.output;
    EXPECT_EQ(run.failed(), std::set<std::string>{"set-app-info"}) << run.output;
    for (const Verdict& v : run.verdicts) {
        if (v.check == "set-app-info") {
            EXPECT_EQ(v.detail, "no answer within 1 s (code 1, a " +
                                        std::to_string(goldenBytes(
                                                zelktest::kGoldenAppInfos[0].record).size()) +
                                        "-byte request)");
        }
    }
    EXPECT_EQ(run.summary, "9 passed, 1 failed");
    EXPECT_EQ(readJUnit(junit).failures, 1) << readFile(junit);
    printf("hung first setAppInfo, --timeout 1: the checker ended after %.1f s\n", seconds);
}

TEST_F(Conformance, ListAndCheckPickTheChecks) {
    const CheckerRun listed = runChecker({"--list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    std::istringstream lines(listed.output);
    std::vector<std::string> names;
    for (std::string name, rest; lines >> name && std::getline(lines, rest);) {
        names.push_back(name);
    }
    EXPECT_EQ(names, kChecks) << listed.output;

    startService({"--quiet"}, false);
    // In the checker's order, whatever the order given; "registered" first.
    const CheckerRun picked = runChecker({"--check", "robustness,set-app-info"});
    EXPECT_EQ(picked.exitCode, 0) << picked.output;
    EXPECT_EQ(picked.checks(),
              (std::vector<std::string>{"registered", "set-app-info", "robustness"}))
            << picked.output;
    EXPECT_EQ(picked.summary, "3 passed, 0 failed");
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
    ASSERT_EQ(checked.checks(), kChecks) << checked.output;
    EXPECT_EQ(checked.verdicts[0].detail, "checkService(\"zelksvc.candidate\") found it");
    EXPECT_EQ(checked.failed(), (std::set<std::string>{"bad-token", "token-layout"}))
            << checked.output;
    EXPECT_EQ(checked.summary, "8 passed, 2 failed");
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
            {{"--threads", " 7"}, "'--threads' wants a number from 1 to 64, got ' 7'"},
            {{"--hints", "+8"}, "'--hints' wants a number from 1 to 100000, got '+8'"},
            {{"--hints", "100001"}, "'--hints' wants a number from 1 to 100000, got '100001'"},
            {{"--timeout", "0"}, "'--timeout' wants a number from 1 to 3600, got '0'"},
            {{"--hints"}, "option '--hints' needs a value"},
            {{"--name", ""}, "'--name' wants a service name"},
            {{"--check", "load,nope"}, "unknown check 'nope' (--list shows the checks)"},
            {{"--check", ""}, "unknown check ''"},
            {{"--junit", ""}, "'--junit' wants a file name"},
            {{"--no-such-flag"}, "unknown option '--no-such-flag'"},
            {{"stray"}, "unknown option 'stray'"},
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

// A report that cannot be written is a run that cannot be trusted: exit status 2, though every
// check passed against a running service.
TEST_F(Conformance, AnUnwritableReportExitsWithTwo) {
    startService({"--quiet"}, false);
    const std::string junit = zelktest::scratchFile("no-such-folder") + "/conformance-junit.xml";
    const CheckerRun run = runChecker({"--check", "set-app-info", "--junit", junit});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(run.failed(), std::set<std::string>{}) << run.output;
    EXPECT_NE(run.output.find("cannot write the JUnit report " + junit), std::string::npos)
            << run.output;
}

// The protocol has no echo: a service that misdecodes the strings passes every check, and only
// comparing the call it printed with the call the checker's report names shows the fault.
TEST_F(Conformance, WhatTheServiceDecodedComparedWithWhatTheCheckerSent) {
    const struct {
        const char* service;
        std::vector<std::string> argv;
        bool decodedAsSent;
    } cases[] = {
            {"zelksvc-service", {ZELK_SERVICE_PROGRAM}, true},
            {"strings read as String16",
             {ZELK_FAULTY_SERVICE_PROGRAM, "--fault", "strings-as-string16"},
             false},
    };
    const std::string goldenPid = std::to_string(zelktest::kGoldenAppInfos[0].pid);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        // Each service appends to the one output file: this one's lines start here.
        const size_t outputStart = readFile(serviceOutput).size();
        startProgram(c.argv);
        const CheckerRun run = runChecker({"--check", "set-app-info"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        ASSERT_EQ(run.checks(), (std::vector<std::string>{"registered", "set-app-info"}));
        // What the report says was sent: "setAppInfo(77, \"appone\", \"2.1\") got 0 (OK)".
        const std::string& detail = run.verdicts[1].detail;
        const size_t call = detail.find("setAppInfo(");
        const size_t end = detail.find("\")", call);
        ASSERT_NE(end, std::string::npos) << detail;
        const std::string sent = detail.substr(call, end + 2 - call);
        // What the service says it decoded: its one "[zelksvc] setAppInfo(...)" line.
        std::vector<std::string> decoded;
        const std::string output = readFile(serviceOutput).substr(outputStart);
        std::istringstream lines(output);
        const std::string prefix = "[zelksvc] ";
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(prefix + "setAppInfo(", 0) == 0) {
                decoded.push_back(line.substr(prefix.size()));
            }
        }
        ASSERT_EQ(decoded.size(), 1u) << output;
        printf("%-26s sent %s, decoded %s\n", c.service, sent.c_str(), decoded[0].c_str());
        if (c.decodedAsSent) {
            EXPECT_EQ(decoded[0], sent);
        } else {
            EXPECT_NE(decoded[0], sent);
            // The pid before the strings arrived: the comparison points at the strings.
            EXPECT_EQ(decoded[0].rfind("setAppInfo(" + goldenPid + ", ", 0), 0u) << decoded[0];
        }
        stopService();
    }
}

// zelksvc-service refuses bad arguments before it opens the driver.
TEST(ZelksvcServiceArguments, BadOnesExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
            {{"--no-such-flag"}, "unknown argument '--no-such-flag'"},
            {{"stray"}, "unknown argument 'stray'"},
            {{"--thread", "2"}, "unknown argument '--thread'"},
            {{"--threads"}, "option '--threads' needs a value"},
            {{"--threads", "0"}, "'--threads' wants a number from 1, got '0'"},
            {{"--delay-ms", "100001"}, "'--delay-ms' wants a number from 0, got '100001'"},
            {{"--reply-count", "2147483648"}, "'--reply-count' wants a 32-bit integer"},
            {{"--temperatures", "1,x"}, "'--temperatures' wants numbers separated by commas"},
    };
    for (const auto& c : cases) {
        const std::string outputPath = zelktest::scratchFile("service-usage");
        std::vector<std::string> argv{ZELK_SERVICE_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ChildProcess service(argv, outputPath);
        EXPECT_EQ(service.waitFor(kCheckerHung), 2) << c.says;
        const std::string output = readFile(outputPath);
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
    }
}

}  // namespace
