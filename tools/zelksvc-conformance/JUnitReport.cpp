#include "JUnitReport.h"

#include <stdio.h>

#include <tinyxml2.h>

#include "VisibleText.h"

namespace {

constexpr char kSuite[] = "zelksvc-conformance";

std::string secondsText(double seconds) {
    char text[32];
    snprintf(text, sizeof(text), "%.3f", seconds);
    return text;
}

}  // namespace

bool writeJUnitReport(const std::string& path, const std::vector<CheckRecord>& records) {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* suite = document.NewElement("testsuite");
    document.InsertEndChild(suite);

    unsigned failures = 0;
    double total = 0;
    for (const CheckRecord& record : records) {
        tinyxml2::XMLElement* testcase = document.NewElement("testcase");
        suite->InsertEndChild(testcase);
        testcase->SetAttribute("name", visibleText(record.name).c_str());
        testcase->SetAttribute("classname", kSuite);
        testcase->SetAttribute("time", secondsText(record.seconds).c_str());
        total += record.seconds;
        if (record.result.passed) continue;
        ++failures;
        const std::string detail = visibleText(record.result.detail);
        tinyxml2::XMLElement* failure = document.NewElement("failure");
        testcase->InsertEndChild(failure);
        failure->SetAttribute("message", detail.c_str());
        failure->SetText(detail.c_str());
    }
    suite->SetAttribute("name", kSuite);
    suite->SetAttribute("tests", static_cast<unsigned>(records.size()));
    suite->SetAttribute("failures", failures);
    suite->SetAttribute("errors", 0);
    suite->SetAttribute("time", secondsText(total).c_str());

    if (document.SaveFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        fprintf(stderr, "zelksvc-conformance: cannot write the JUnit report %s: %s\n", path.c_str(),
                document.ErrorStr());
        return false;
    }
    return true;
}
