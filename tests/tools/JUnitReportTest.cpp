// zelksvc-conformance's JUnit report, read back by an XML 1.0 parser that refuses what XML
// cannot carry (python3's expat): a detail that quotes a hostile service's bytes still makes a
// well-formed report, with those bytes visible.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JUnitReport.h"
#include "VisibleText.h"

namespace {

// The suite as "name tests=N failures=N errors=N", then each testcase as "name|message|text" (the
// failure's attribute and text; empty when it passed), or expat's error.
std::string readBack(const std::string& path) {
    const std::string command =
            "python3 -c 'import sys, xml.etree.ElementTree as ET\n"
            "s = ET.parse(sys.argv[1]).getroot()\n"
            "print(s.get(\"name\") + \"\".join(\" %s=%s\" % (a, s.get(a)) for a in "
            "(\"tests\", \"failures\", \"errors\")))\n"
            "for c in s.iter(\"testcase\"):\n"
            "    f = c.find(\"failure\")\n"
            "    print(c.get(\"name\") + \"|\" + (\"\" if f is None else f.get(\"message\") + "
            "\"|\" + f.text))' '" +
            path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "cannot run python3";
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
    pclose(pipe);
    return output;
}

class JUnitReport : public testing::Test {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/junit-report-test.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mFolder = folder;
    }
    void TearDown() override {
        unlink(path().c_str());
        rmdir(mFolder.c_str());
    }
    std::string path() const { return mFolder + "/report.xml"; }

    std::string mFolder;
};

TEST_F(JUnitReport, AHostileDescriptorStaysVisibleAndTheReportWellFormed) {
    // What the interface-descriptor check says of a service answering with control bytes, an
    // ANSI colour sequence, U+FFFE, C1's CSI, a bare continuation byte and a surrogate.
    const std::string descriptor = "Zelk\x01svc\x1b[31m\xef\xbf\xbe\xc2\x9b\x80\xed\xa0\x80";
    const std::vector<CheckRecord> records{
            {"registered", {true, "checkService(\"zelksvc\") found it"}, 0.001},
            {"interface-descriptor", {false, "got 0 (OK) and \"" + descriptor + "\""}, 0.002},
            {"set-app-info", {false, "tab\there, a line\nbreak, CR\r, back\\slash <&>'"}, 0.003},
            {"temperatures-shape",
             {false, "kept: caf\xc3\xa9, \xe2\x82\xac, \xf0\x9f\x99\x82"},
             0.004},
    };
    ASSERT_TRUE(writeJUnitReport(path(), records));
    const std::string shown =
            "got 0 (OK) and \"Zelk\\x01svc\\x1b[31m\\xef\\xbf\\xbe\\xc2\\x9b\\x80\\xed\\xa0\\x80\"";
    const std::string lines = "tab\\x09here, a line\\x0abreak, CR\\x0d, back\\\\slash <&>'";
    const std::string kept = "kept: caf\xc3\xa9, \xe2\x82\xac, \xf0\x9f\x99\x82";
    EXPECT_EQ(readBack(path()),
              "zelksvc-conformance tests=4 failures=3 errors=0\n"
              "registered|\n"
              "interface-descriptor|" +
                      shown + "|" + shown + "\n" + "set-app-info|" + lines + "|" + lines + "\n" +
                      "temperatures-shape|" + kept + "|" + kept + "\n");
}

TEST(VisibleText, EscapesWhatALineOrXmlCannotCarry) {
    const struct {
        std::string text;
        std::string visible;
    } cases[] = {
            {"Zelksvc", "Zelksvc"},
            {"", ""},
            {std::string("a\0b", 3), "a\\x00b"},
            {"\x7f", "\\x7f"},
            {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong '/'
            {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},           // overlong '/'
            {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
            {"\xef\xbf\xbf", "\\xef\\xbf\\xbf"},           // U+FFFF
            {"\xef\xbf\xbd", "\xef\xbf\xbd"},              // U+FFFD is a character
            {"\xc3", "\\xc3"},                             // cut short
            {"\xc3(", "\\xc3("},
            {"\xc2\xa0", "\xc2\xa0"},  // U+00A0, the first after the C1 controls
    };
    for (const auto& c : cases) EXPECT_EQ(visibleText(c.text), c.visible) << c.visible;
}

// The suite's counts are what CI systems show first: every check, and the failed ones alone.
TEST_F(JUnitReport, TheSuiteCountsItsChecksAndTheFailedOnes) {
    const CheckRecord passed{"set-app-info", {true, "got 0 (OK)"}, 0.001};
    const CheckRecord failed{"bad-token", {false, "getTemperatureValues got 0 (OK)"}, 0.001};
    const struct {
        const char* name;
        std::vector<CheckRecord> records;
        const char* suite;
    } cases[] = {
            {"all passed", {passed, passed}, "zelksvc-conformance tests=2 failures=0 errors=0\n"},
            {"one of three failed",
             {passed, failed, passed},
             "zelksvc-conformance tests=3 failures=1 errors=0\n"},
            {"all failed", {failed, failed}, "zelksvc-conformance tests=2 failures=2 errors=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeJUnitReport(path(), c.records));
        const std::string report = readBack(path());
        EXPECT_EQ(report.substr(0, report.find('\n') + 1), c.suite) << report;
    }
}

TEST_F(JUnitReport, AnUnwritablePathIsRefused) {
    EXPECT_FALSE(writeJUnitReport(mFolder + "/no-such-folder/report.xml",
                                  {{"registered", {true, "found it"}, 0.001}}));
}

}  // namespace
