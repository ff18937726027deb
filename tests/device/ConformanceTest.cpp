// zelksvc-conformance's checks as gtest cases against the device's "zelksvc" service, so that
// tradefed reports each check on its own. The checks and their order are the tool's own
// (CheckList.h), with its default settings: this file finds the service, as the tool's
// "registered" does, and hands each check the link.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <binder/ProcessState.h>
#include <gtest/gtest.h>

#include "CheckList.h"
#include "IZelksvc.h"
#include "ServiceLink.h"
#include "VisibleText.h"

namespace {

// The tool's default deadline (zelksvc-conformance --help).
constexpr std::chrono::seconds kTimeout(5);

// Every check but "registered", which SetUp() does.
std::vector<ConformanceCheck> transactionChecks() {
    std::vector<ConformanceCheck> found;
    for (const ConformanceCheck& check : conformanceChecks()) {
        if (check.run) found.push_back(check);
    }
    return found;
}

class ConformanceTest : public ::testing::TestWithParam<ConformanceCheck> {
  protected:
    void SetUp() override {
        // A node this process may not open would end it in libbinder: a failure says so instead.
        const std::optional<std::string> nodeProblem = binderDriverProblem();
        ASSERT_FALSE(nodeProblem.has_value()) << "cannot open the binder driver's node ("
                                              << nodeProblem.value_or("") << ")";
        android::ProcessState::self()->startThreadPool();
        android::sp<android::IBinder> service;
        ASSERT_TRUE(lookUpService(mSettings.name, kTimeout, &service))
                << noAnswerText(kTimeout) << " from the service manager";
        ASSERT_NE(service, nullptr) << mSettings.name << " is not registered";
        mLink = std::make_unique<ServiceLink>(service, kTimeout);
    }

    const CheckSettings mSettings{};
    std::unique_ptr<ServiceLink> mLink;
};

TEST_P(ConformanceTest, Check) {
    CheckResult result = GetParam().run(*mLink, mSettings);
    // A call with no answer ended the check; its own words then are those of the call.
    if (std::optional<std::string> noAnswer = mLink->takeNoAnswer()) {
        result = {false, *noAnswer};
    }
    EXPECT_TRUE(result.passed) << visibleText(result.detail);
    RecordProperty("detail", visibleText(result.detail));
}

// gtest names hold letters, digits and '_' only: "set-app-info" becomes "set_app_info".
std::string caseName(const ::testing::TestParamInfo<ConformanceCheck>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

// Android 10's googletest spells it INSTANTIATE_TEST_CASE_P; later ones deprecate that name.
#ifdef INSTANTIATE_TEST_SUITE_P
INSTANTIATE_TEST_SUITE_P(Zelksvc, ConformanceTest, ::testing::ValuesIn(transactionChecks()),
                         caseName);
#else
INSTANTIATE_TEST_CASE_P(Zelksvc, ConformanceTest, ::testing::ValuesIn(transactionChecks()),
                        caseName);
#endif

}  // namespace
