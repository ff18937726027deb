// zelksvc-conformance's checks as gtest cases against the device's "zelksvc" service, so that
// tradefed reports each check on its own. The checks are the tool's own (Checks.h): this file only
// finds the service and hands each check the link, in the tool's order ("robustness" last, since
// it may leave the service dead).

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <binder/ProcessState.h>
#include <gtest/gtest.h>

#include "Checks.h"
#include "IZelksvc.h"
#include "Robustness.h"
#include "ServiceLink.h"
#include "TokenLayout.h"
#include "VisibleText.h"

namespace {

// The tool's default deadline and load (zelksvc-conformance --help).
constexpr std::chrono::seconds kTimeout(5);
constexpr unsigned kLoadThreads = 4;
constexpr unsigned kLoadHints = 250;

struct ConformanceCase {
    const char* name;
    CheckResult (*run)(ServiceLink& link);
};

const ConformanceCase kCases[] = {
        {"interface_descriptor", checkInterfaceDescriptor},
        {"set_app_info", checkSetAppInfo},
        {"set_app_info_edges", checkSetAppInfoEdges},
        {"temperatures_shape", checkTemperaturesShape},
        {"bad_token", checkBadToken},
        {"token_layout", checkTokenLayout},
        {"unknown_code", checkUnknownCode},
        {"load", [](ServiceLink& link) { return checkLoad(link, kLoadThreads, kLoadHints); }},
        {"robustness", [](ServiceLink& link) { return checkRobustness(link, kZelkServiceName); }},
};

class ConformanceTest : public ::testing::TestWithParam<ConformanceCase> {
  protected:
    void SetUp() override {
        android::ProcessState::self()->startThreadPool();
        android::sp<android::IBinder> service;
        ASSERT_TRUE(lookUpService(kZelkServiceName, kTimeout, &service))
                << noAnswerText(kTimeout) << " from the service manager";
        ASSERT_NE(service, nullptr) << kZelkServiceName << " is not registered";
        mLink = std::make_unique<ServiceLink>(service, kTimeout);
    }

    std::unique_ptr<ServiceLink> mLink;
};

TEST_P(ConformanceTest, Check) {
    CheckResult result = GetParam().run(*mLink);
    // A call with no answer ended the check; its own words then are those of the call.
    if (std::optional<std::string> noAnswer = mLink->takeNoAnswer()) {
        result = {false, *noAnswer};
    }
    EXPECT_TRUE(result.passed) << visibleText(result.detail);
    RecordProperty("detail", visibleText(result.detail));
}

std::string caseName(const ::testing::TestParamInfo<ConformanceCase>& info) {
    return info.param.name;
}

// Android 10's googletest spells it INSTANTIATE_TEST_CASE_P; later ones deprecate that name.
#ifdef INSTANTIATE_TEST_SUITE_P
INSTANTIATE_TEST_SUITE_P(Zelksvc, ConformanceTest, ::testing::ValuesIn(kCases), caseName);
#else
INSTANTIATE_TEST_CASE_P(Zelksvc, ConformanceTest, ::testing::ValuesIn(kCases), caseName);
#endif

}  // namespace
