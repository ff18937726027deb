// The fixture the reliability tests share: the switch on before the process's first hint, the
// recording registry installed as the process's registry, and a fake "zelksvc" that each test
// publishes; the name is unpublished after every test.

#ifndef ZELK_TESTS_PUBLISHED_SERVICE_TEST_H
#define ZELK_TESTS_PUBLISHED_SERVICE_TEST_H

#include <gtest/gtest.h>
#include <utils/String16.h>

#include "FakeZelkService.h"
#include "IZelksvc.h"
#include "RecordingServiceManager.h"
#include "ReliabilitySupport.h"

namespace zelktest {

class PublishedServiceTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        turnSwitchOn();
        registry = installRecordingServiceManager();
    }

    void TearDown() override { registry->removeService(serviceName()); }

    // Registers `binder` under "zelksvc".
    void publish(const android::sp<android::IBinder>& binder) {
        ASSERT_EQ(registry->addService(serviceName(), binder), android::NO_ERROR);
    }

    static const android::String16& serviceName() {
        static const android::String16 name(kZelkServiceName);
        return name;
    }

    static inline android::sp<RecordingServiceManager> registry;
    android::sp<FakeZelkService> service = new FakeZelkService();
};

}  // namespace zelktest

#endif  // ZELK_TESTS_PUBLISHED_SERVICE_TEST_H
