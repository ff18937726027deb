// perf_hint_zelk end to end: the switch, the results table, the log lines and their order.
//
// The switch property is read once per process, so each suite here is a scenario that needs a
// process of its own: ctest runs every suite as a separate entry (--gtest_filter=Suite.*). Run
// together in one process, all but the first suite skip.

#include <limits.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cutils/properties.h>
#include <hostprops/HostProperties.h>
#include <utils/String16.h>

#include "ChildCheck.h"
#include "FakeZelkService.h"
#include "IZelksvc.h"
#include "LocalZelksvc.h"
#include "LogCapture.h"
#include "RecordingServiceManager.h"

namespace {

using android::sp;
using android::String16;
using zelktest::AppInfo;
using zelktest::clientLine;
using zelktest::kError;
using zelktest::kInfo;
using zelktest::LogCapture;
using zelktest::LogLine;
using zelktest::RecordingServiceManager;

constexpr char kSwitch[] = "ro.vendor.zelk.enable";
const LogLine kInside = clientLine(kInfo, "inside perf_hint_zelk");
const LogLine kNotPublished = clientLine(kError, "zelksvc service not published!");
const LogLine kMalformed = clientLine(kError, "malformed package info");

std::string activityLine(int pid, const std::string& pkg, const std::string& proc,
                         const std::string& ver) {
    return "'activity start' pid:" + std::to_string(pid) + ", pkg_name:" + pkg +
           ", proc_name:" + proc + ", ver:" + ver;
}

std::string proxyLine(int pid, const std::string& pkg, const std::string& ver) {
    return "zelksvc: pid " + std::to_string(pid) + ", pkg_name " + pkg + ", ver " + ver;
}

// Fixture for one process-wide scenario: a recording registry with a fake "zelksvc" published,
// and the switch property set as the scenario needs before the first hint.
class HintScenario : public testing::Test {
  protected:
    static void setUpScenario(const char* name, const char* switch_value) {
        if (gScenario != nullptr) return;
        gScenario = name;
        registry = zelktest::installRecordingServiceManager();
        // "" leaves the property unset: a read-only property takes one value per process, as on
        // a device (Android 14's store refuses a second write), so it is not set to nothing.
        if (*switch_value != '\0') property_set(kSwitch, switch_value);
        reads_before_first_hint = android::host::propertyGetCount();
    }

    void SetUp() override {
        const char* suite = testing::UnitTest::GetInstance()->current_test_suite()->name();
        if (strcmp(gScenario, suite) != 0) {
            GTEST_SKIP() << "needs a process of its own: --gtest_filter=" << suite << ".*";
        }
        service = new zelktest::FakeZelkService();
        registry->addService(String16("zelksvc"), service, false,
                             android::IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT);
        registry->setGetServiceFails(false);
        registry->resetCounts();
    }

    void TearDown() override {
        if (registry != nullptr) registry->removeService(String16("zelksvc"));
    }

    size_t lookups() const { return registry->checkCount("zelksvc") + registry->getCount("zelksvc"); }

    static const char* gScenario;
    static sp<RecordingServiceManager> registry;
    static size_t reads_before_first_hint;
    sp<zelktest::FakeZelkService> service;
    LogCapture log;
};

const char* HintScenario::gScenario = nullptr;
sp<RecordingServiceManager> HintScenario::registry;
size_t HintScenario::reads_before_first_hint = 0;

// ---------------------------------------------------------------------------------------------
// Switch property unset. The tests run in order: the second one turns the switch on.

class HintSwitchOff : public HintScenario {
  protected:
    static void SetUpTestSuite() { setUpScenario("HintSwitchOff", ""); }
};

TEST_F(HintSwitchOff, EveryCallReturnsMinusOneAndReadsThePropertyOnce) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/77"), -1);
    }
    EXPECT_EQ(perf_hint_zelk(0, nullptr), -1);  // the info string is not even read
    EXPECT_EQ(log.lines(zelktest::kClientTag), std::vector<LogLine>(4, kInside));
    EXPECT_EQ(android::host::propertyGetCount(), reads_before_first_hint + 1);
    EXPECT_EQ(lookups(), 0u);
    EXPECT_TRUE(service->received().empty());
}

// In a child process: the property set to `value` after the first hint, then read again by
// read_zelk_enabled(). A read-only property takes one value per process, hence a child each.
void switchChild(const char* value, bool on, const sp<zelktest::FakeZelkService>& service,
                 const sp<RecordingServiceManager>& registry) {
    CHILD_CHECK(property_set(kSwitch, value) == 0);
    read_zelk_enabled();
    CHILD_CHECK(perf_hint_zelk(0, "a/b/1/2") == -1);
    if (!on) {
        CHILD_CHECK(registry->checkCount("zelksvc") + registry->getCount("zelksvc") == 0);
        CHILD_CHECK(service->received().empty());
        _exit(0);
    }
    CHILD_CHECK(service->received() == (std::vector<AppInfo>{{2, "a", "1"}}));
    // A switch found on stays on, whatever a later read finds.
    property_set(kSwitch, "false");
    read_zelk_enabled();
    CHILD_CHECK(perf_hint_zelk(0, "c/d/3/4") == -1);
    CHILD_CHECK(service->received().size() == 2u);
    _exit(0);
}

TEST_F(HintSwitchOff, OnlyTheExactValueTrueTurnsItOnAndNothingTurnsItOff) {
    ASSERT_EQ(perf_hint_zelk(0, "a/b/1/2"), -1);  // the first hint has read the property
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"TRUE", false},  {"True", false},  {"1", false},   {"true ", false},
                 {" true", false}, {"truex", false}, {"yes", false}, {"false", false},
                 {"true", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EXIT(switchChild(c.value, c.on, service, registry), testing::ExitedWithCode(0),
                    "");
    }
}

// ---------------------------------------------------------------------------------------------
// Switch property "true" from the start.

class HintSwitchOn : public HintScenario {
  protected:
    static void SetUpTestSuite() { setUpScenario("HintSwitchOn", "true"); }
};

TEST_F(HintSwitchOn, DeliveredHintReturnsMinusOne) {
    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/77"), -1);
    EXPECT_EQ(service->received(), (std::vector<AppInfo>{{77, "appone", "2.1"}}));
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              (std::vector<LogLine>{kInside,
                                    clientLine(kInfo, activityLine(77, "appone", "appone:ui", "2.1")),
                                    clientLine(kInfo, proxyLine(77, "appone", "2.1"))}));
}

TEST_F(HintSwitchOn, BluetoothIsNeverReported) {
    EXPECT_EQ(perf_hint_zelk(0, "com.android.bluetooth/com.android.bluetooth/10/1234"), 0);
    EXPECT_EQ(lookups(), 0u);
    EXPECT_EQ(log.lines(zelktest::kClientTag), std::vector<LogLine>{kInside});
}

TEST_F(HintSwitchOn, OnlyTheExactBluetoothPackageIsSkipped) {
    for (const char* pkg : {"com.android.bluetooth2", "com.android.bluetoot", "Com.android.bluetooth",
                            "com.android.bluetooth.x"}) {
        SCOPED_TRACE(pkg);
        EXPECT_EQ(perf_hint_zelk(0, (std::string(pkg) + "/p/1/5").c_str()), -1);
    }
    EXPECT_EQ(service->received().size(), 4u);
}

TEST_F(HintSwitchOn, MissingServiceReturnsZero) {
    registry->removeService(String16("zelksvc"));
    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/77"), 0);
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              (std::vector<LogLine>{kInside, clientLine(kError, "zelksvc not alive"),
                                    kNotPublished}));
}

TEST_F(HintSwitchOn, ServiceGoneBeforeFetchReturnsZero) {
    registry->setGetServiceFails(true);
    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/77"), 0);
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              (std::vector<LogLine>{kInside, clientLine(kError, "Failed to get zelksvc service"),
                                    kNotPublished}));
    EXPECT_TRUE(service->received().empty());
}

TEST_F(HintSwitchOn, LocalServiceIsCalledDirectly) {
    sp<zelktest::LocalZelksvc> local = new zelktest::LocalZelksvc();
    registry->addService(String16("zelksvc"), local, false,
                         android::IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT);
    EXPECT_EQ(perf_hint_zelk(0, "appone/ui/3/8"), -1);
    EXPECT_EQ(local->received(), (std::vector<AppInfo>{{8, "appone", "3"}}));
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              (std::vector<LogLine>{kInside, clientLine(kInfo, activityLine(8, "appone", "ui", "3"))}));
}

TEST_F(HintSwitchOn, MalformedInfoIsNotDelivered) {
    for (const char* info : {static_cast<const char*>(nullptr), "", "////", "a/b/c", "a//b//c/",
                             "com.android.bluetooth"}) {
        SCOPED_TRACE(info ? info : "(null)");
        log.clear();
        EXPECT_EQ(perf_hint_zelk(0, info), 0);
        EXPECT_EQ(log.lines(zelktest::kClientTag), (std::vector<LogLine>{kInside, kMalformed}));
    }
    EXPECT_EQ(lookups(), 0u);
    EXPECT_TRUE(service->received().empty());
}

struct FieldCase {
    const char* info;
    AppInfo sent;
    const char* proc_name;
};

TEST_F(HintSwitchOn, FieldsAreTakenAsTheTokenizerYieldsThem) {
    const FieldCase cases[] = {
            {"a/b/c/abc", {0, "a", "c"}, "b"},  // no digits: pid 0, still sent
            {"a/b/c/ 42", {42, "a", "c"}, "b"},
            {"a/b/c/+7", {7, "a", "c"}, "b"},
            {"a/b/c/-3", {-3, "a", "c"}, "b"},
            {"a/b/c/12abc", {12, "a", "c"}, "b"},
            {"a/b/c/2147483647", {INT_MAX, "a", "c"}, "b"},
            {"a/b/c/2147483648", {INT_MAX, "a", "c"}, "b"},
            {"a/b/c/-2147483649", {INT_MIN, "a", "c"}, "b"},
            {"a/b/c/99999999999999999999999", {INT_MAX, "a", "c"}, "b"},
            {"a/b/c/1/extra/more", {1, "a", "c"}, "b"},  // fields after the fourth are ignored
            {"/a//b/c/9", {9, "a", "c"}, "b"},           // empty fields vanish
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.info);
        log.clear();
        const size_t before = service->received().size();
        EXPECT_EQ(perf_hint_zelk(0, c.info), -1);
        ASSERT_EQ(service->received().size(), before + 1);
        EXPECT_EQ(service->received().back(), c.sent);
        const std::vector<LogLine> lines = log.lines(zelktest::kClientTag);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].message,
                  activityLine(c.sent.pid, c.sent.pkg_name, c.proc_name, c.sent.ver));
    }
}

TEST_F(HintSwitchOn, PropertyIsReadOnceInTheProcess) {
    for (int i = 0; i < 5; ++i) perf_hint_zelk(0, "a/b/c/1");
    EXPECT_EQ(android::host::propertyGetCount(), reads_before_first_hint + 1);
}

// ---------------------------------------------------------------------------------------------
// The program reads the switch itself before its first hint.

class HintReadBeforeFirstHint : public HintScenario {
  protected:
    static void SetUpTestSuite() { setUpScenario("HintReadBeforeFirstHint", "true"); }
};

TEST_F(HintReadBeforeFirstHint, SwitchIsOnAtOnceAndTheHintStillReadsOnce) {
    read_zelk_enabled();
    EXPECT_EQ(android::host::propertyGetCount(), reads_before_first_hint + 1);
    // Turning the property off now cannot undo the switch found on.
    property_set(kSwitch, "false");
    EXPECT_EQ(perf_hint_zelk(0, "appone/ui/1/5"), -1);
    EXPECT_EQ(service->received(), (std::vector<AppInfo>{{5, "appone", "1"}}));
    EXPECT_EQ(android::host::propertyGetCount(), reads_before_first_hint + 2);
    perf_hint_zelk(0, "appone/ui/1/5");
    EXPECT_EQ(android::host::propertyGetCount(), reads_before_first_hint + 2);
}

}  // namespace
