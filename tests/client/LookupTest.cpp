// checkSvcAlive and getZelkServ against a registry that records every lookup.

#include <vector>

#include <gtest/gtest.h>

#include <binder/IInterface.h>
#include <utils/String16.h>

#include "FakeZelkService.h"
#include "IZelksvc.h"
#include "LocalZelksvc.h"
#include "LogCapture.h"
#include "RecordingServiceManager.h"

namespace {

using android::IBinder;
using android::IInterface;
using android::sp;
using android::String16;
using zelktest::clientLine;
using zelktest::kError;
using zelktest::LogCapture;
using zelktest::LogLine;
using zelktest::RecordingServiceManager;

class ZelkLookup : public testing::Test {
  protected:
    static void SetUpTestSuite() { registry = zelktest::installRecordingServiceManager(); }

    void SetUp() override {
        registry->removeService(String16("zelksvc"));
        registry->setGetServiceFails(false);
        registry->resetCounts();
    }
    void TearDown() override { registry->removeService(String16("zelksvc")); }

    void publish(const sp<IBinder>& binder) {
        ASSERT_EQ(registry->addService(String16("zelksvc"), binder, false,
                                       android::IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT),
                  android::NO_ERROR);
    }

    static sp<RecordingServiceManager> registry;
    LogCapture log;
};

sp<RecordingServiceManager> ZelkLookup::registry;

TEST_F(ZelkLookup, MissingServiceIsReportedWithoutFetching) {
    EXPECT_EQ(getZelkServ(), nullptr);
    EXPECT_EQ(registry->checkCount("zelksvc"), 1u);
    EXPECT_EQ(registry->getCount("zelksvc"), 0u);
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              std::vector<LogLine>{clientLine(kError, "zelksvc not alive")});
}

TEST_F(ZelkLookup, ServiceGoneBetweenCheckAndFetch) {
    publish(new zelktest::FakeZelkService());
    registry->setGetServiceFails(true);
    EXPECT_EQ(getZelkServ(), nullptr);
    EXPECT_EQ(registry->checkCount("zelksvc"), 1u);
    EXPECT_EQ(registry->getCount("zelksvc"), 1u);
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              std::vector<LogLine>{clientLine(kError, "Failed to get zelksvc service")});
}

TEST_F(ZelkLookup, EveryCallLooksUpAfreshAndGetsItsOwnProxy) {
    sp<zelktest::FakeZelkService> service = new zelktest::FakeZelkService();
    publish(service);
    sp<IZelksvc> first = getZelkServ();
    sp<IZelksvc> second = getZelkServ();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(IInterface::asBinder(first), sp<IBinder>(service));
    EXPECT_EQ(registry->checkCount("zelksvc"), 2u);
    EXPECT_EQ(registry->getCount("zelksvc"), 2u);
    EXPECT_TRUE(log.lines(zelktest::kClientTag).empty());
}

TEST_F(ZelkLookup, LocalServiceIsReturnedItself) {
    sp<zelktest::LocalZelksvc> local = new zelktest::LocalZelksvc();
    publish(local);
    EXPECT_EQ(getZelkServ().get(), static_cast<IZelksvc*>(local.get()));
}

TEST_F(ZelkLookup, ServicePublishedLaterIsFound) {
    EXPECT_EQ(getZelkServ(), nullptr);
    publish(new zelktest::FakeZelkService());
    EXPECT_NE(getZelkServ(), nullptr);
}

TEST_F(ZelkLookup, CheckSvcAliveKnowsOnlyItsOwnName) {
    ASSERT_EQ(registry->addService(String16("zelksvc2"), new zelktest::FakeZelkService(), false,
                                   android::IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT),
              android::NO_ERROR);
    ASSERT_EQ(registry->addService(String16("Zelksvc"), new zelktest::FakeZelkService(), false,
                                   android::IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT),
              android::NO_ERROR);
    EXPECT_FALSE(checkSvcAlive(registry));
    EXPECT_EQ(registry->getCount("zelksvc"), 0u);

    publish(new zelktest::FakeZelkService());
    EXPECT_TRUE(checkSvcAlive(registry));
    EXPECT_TRUE(log.lines(zelktest::kClientTag).empty());
    registry->removeService(String16("zelksvc2"));
    registry->removeService(String16("Zelksvc"));
}

TEST_F(ZelkLookup, CheckSvcAliveWithoutRegistryIsFalse) {
    EXPECT_FALSE(checkSvcAlive(nullptr));
}

}  // namespace
