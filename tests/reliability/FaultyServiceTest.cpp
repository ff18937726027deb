// The library against services that misbehave: transactions that fail, a binder under the name
// that is not a zelksvc at all, and a service that goes away between the lookup's check and its
// fetch. Every call must end with the documented result and leave no reference behind.

#include <binder/Binder.h>
#include <gtest/gtest.h>
#include <hostservicemanager/HostServiceManager.h>
#include <utils/String16.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeZelkService.h"
#include "IZelksvc.h"
#include "LocalZelksvc.h"
#include "LogCapture.h"
#include "PublishedServiceTest.h"
#include "ReliabilitySupport.h"

namespace {

using android::IBinder;
using android::sp;
using android::status_t;
using android::String16;
using zelktest::clientLine;
using zelktest::FakeZelkService;
using zelktest::kError;
using zelktest::kInfo;
using zelktest::LogCapture;
using zelktest::LogLine;
using zelktest::RefCounts;

const String16 kName("zelksvc");
constexpr char kInfoString[] = "appone/appone:ui/2.1/77";

// Publishes one binder per test and checks, once it is unpublished, that its reference counts
// are back where they were before: no proxy or reference outlived the calls.
class FaultyService : public zelktest::PublishedServiceTest {
  protected:
    // Taken by value and moved, so that no temporary of the caller's is counted in the baseline.
    void publish(sp<IBinder> binder) {
        published = std::move(binder);
        baseline = zelktest::refCounts(*published);
        PublishedServiceTest::publish(published);
    }

    void TearDown() override {
        PublishedServiceTest::TearDown();
        if (published != nullptr) {
            EXPECT_EQ(zelktest::refCounts(*published), baseline)
                    << "a reference to the service outlived the calls";
        }
    }

    sp<IBinder> published;
    RefCounts baseline{};
};

// ---------------------------------------------------------------------------------------------
// Transactions that fail. A failed transaction brings no reply back, as across the driver.

struct TransportFault {
    const char* name;
    status_t status;
};

void PrintTo(const TransportFault& fault, std::ostream* os) {
    *os << fault.name;
}

class FailingTransactions : public FaultyService,
                            public testing::WithParamInterface<TransportFault> {
  protected:
    void SetUp() override {
        service->setTemperatures({1.0f, 2.0f});
        service->setTransactStatus(GetParam().status);
        publish(service);
    }
};

// The hint was sent but did not arrive: 0, and a line naming the status.
TEST_P(FailingTransactions, HintIsNotReportedDelivered) {
    LogCapture log;
    EXPECT_EQ(perf_hint_zelk(0, kInfoString), 0);
    EXPECT_EQ(service->transactionCount(IZelksvc::SET_APP_INFO), 1u);
    const std::vector<LogLine> lines = log.lines(zelktest::kClientTag);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), clientLine(kError, std::string("setAppInfo transaction failed: ") +
                                                       GetParam().name + " (" +
                                                       std::to_string(GetParam().status) + ")"));
}

TEST_P(FailingTransactions, TemperaturesAreEmpty) {
    sp<IZelksvc> intf = getZelkServ();
    ASSERT_NE(intf, nullptr);
    EXPECT_TRUE(intf->getTemperatureValues().empty());
    EXPECT_EQ(service->transactionCount(IZelksvc::GET_TEMPERATURE_VALUES), 1u);
}

// A failed transaction's status stays with its thread: the thread's next hint, to a service in
// the process (called directly, with no transaction), is still delivered, and logs no failure.
TEST_P(FailingTransactions, NextHintToALocalServiceIsDelivered) {
    {
        zelktest::QuietLog quiet;
        ASSERT_EQ(perf_hint_zelk(0, kInfoString), 0);
    }
    sp<zelktest::LocalZelksvc> local = new zelktest::LocalZelksvc();
    PublishedServiceTest::publish(local);
    LogCapture log;
    EXPECT_EQ(perf_hint_zelk(0, kInfoString), -1);
    EXPECT_EQ(local->received(), (std::vector<zelktest::AppInfo>{{77, "appone", "2.1"}}));
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              (std::vector<LogLine>{
                      clientLine(kInfo, "inside perf_hint_zelk"),
                      clientLine(kInfo, "'activity start' pid:77, pkg_name:appone, "
                                        "proc_name:appone:ui, ver:2.1")}));
}

INSTANTIATE_TEST_SUITE_P(
        Statuses, FailingTransactions,
        testing::Values(TransportFault{"DEAD_OBJECT", android::DEAD_OBJECT},
                        TransportFault{"FAILED_TRANSACTION", android::FAILED_TRANSACTION},
                        TransportFault{"PERMISSION_DENIED", android::PERMISSION_DENIED},
                        TransportFault{"UNKNOWN_TRANSACTION", android::UNKNOWN_TRANSACTION},
                        TransportFault{"BAD_VALUE", android::BAD_VALUE},
                        TransportFault{"BAD_TYPE", android::BAD_TYPE},
                        TransportFault{"NO_MEMORY", android::NO_MEMORY},
                        TransportFault{"INVALID_OPERATION", android::INVALID_OPERATION},
                        TransportFault{"UNKNOWN_ERROR", android::UNKNOWN_ERROR},
                        // A status with no name of its own (TIMED_OUT) is logged as "error".
                        TransportFault{"error", android::TIMED_OUT}),
        [](const testing::TestParamInfo<TransportFault>& info) { return info.param.name; });

// A binder registered under the name that speaks no zelksvc protocol: every call fails with
// UNKNOWN_TRANSACTION and writes no reply, so the hint is not delivered.
TEST_F(FaultyService, UnrelatedBinderUnderTheName) {
    publish(new android::BBinder());
    EXPECT_EQ(perf_hint_zelk(0, kInfoString), 0);
    sp<IZelksvc> intf = getZelkServ();
    ASSERT_NE(intf, nullptr);
    EXPECT_TRUE(intf->getTemperatureValues().empty());
}

// ---------------------------------------------------------------------------------------------
// The service is registered when checkSvcAlive looks, and gone when getService fetches it.

const LogLine kInside = clientLine(kInfo, "inside perf_hint_zelk");
const LogLine kFetchFailed = clientLine(kError, "Failed to get zelksvc service");
const LogLine kNotPublished = clientLine(kError, "zelksvc service not published!");

TEST_F(FaultyService, ServiceRemovedBetweenCheckAndFetch) {
    android::host::setGetServiceTimeout(std::chrono::milliseconds(0));
    publish(service);
    registry->vanishAfterNextCheck();
    LogCapture log;

    EXPECT_EQ(perf_hint_zelk(0, kInfoString), 0);
    EXPECT_TRUE(registry->vanished());
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              (std::vector<LogLine>{kInside, kFetchFailed, kNotPublished}));
    EXPECT_TRUE(service->received().empty());
}

// A service that restarts: it is back while getService waits, and the hint reaches it.
TEST_F(FaultyService, ServiceBackWithinTheBoundIsUsed) {
    android::host::setGetServiceTimeout(std::chrono::seconds(10));
    publish(service);
    registry->vanishAfterNextCheck();
    std::thread restarter([&] {
        // Bounded, so that a hint that never looks the service up fails instead of hanging.
        for (int i = 0; i < 10000 && !registry->vanished(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        registry->addService(kName, service);
    });

    EXPECT_EQ(perf_hint_zelk(0, kInfoString), -1);
    restarter.join();
    EXPECT_EQ(service->received(), (std::vector<zelktest::AppInfo>{{77, "appone", "2.1"}}));
}

class GetServiceBound : public FaultyService,
                        public testing::WithParamInterface<std::chrono::milliseconds> {};

// getService waits its whole bound for the name to come back, then gives up. Only the lower
// bound of the wait is asserted: a loaded machine may take longer.
TEST_P(GetServiceBound, LookupWaitsTheBoundThenGivesUp) {
    android::host::setGetServiceTimeout(GetParam());
    publish(service);
    registry->vanishAfterNextCheck();
    zelktest::QuietLog quiet;

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(getZelkServ(), nullptr);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(registry->vanished());
    EXPECT_GE(waited, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Bounds, GetServiceBound,
                         testing::Values(std::chrono::milliseconds(0),
                                         std::chrono::milliseconds(100),
                                         std::chrono::milliseconds(300)),
                         [](const testing::TestParamInfo<std::chrono::milliseconds>& info) {
                             return std::to_string(info.param.count()) + "ms";
                         });

}  // namespace
