// Object lifetimes: every proxy the library creates lets go of the service with its last strong
// reference and is freed with its last weak one (the platform's proxies have weak lifetime), and
// a long run of hints over every path leaves nothing behind. LongHintRun is also what the
// valgrind entry runs, for leaks outside the reference counts.
//
// ZELK_RELIABILITY_LONG_RUN_HINTS sets the length of the long run (default 100000).

#include <gtest/gtest.h>
#include <utils/RefBase.h>
#include <utils/String16.h>

#include <string>
#include <thread>
#include <vector>

#include "FakeZelkService.h"
#include "IZelksvc.h"
#include "LogCapture.h"
#include "PublishedServiceTest.h"
#include "ReliabilitySupport.h"

namespace {

using android::sp;
using android::status_t;
using android::String16;
using android::wp;
using zelktest::FakeZelkService;
using zelktest::RefCounts;

const String16 kName("zelksvc");

// One published fake service, and its reference counts once the registry holds it.
class Lifetime : public zelktest::PublishedServiceTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(publish(service));
        baseline = zelktest::refCounts(*service);
    }

    // Once the last strong reference to the proxy is gone, it holds no strong reference to the
    // service; with `weak`, the last weak reference to it, gone too, it is freed and holds
    // nothing at all. (A leaked or doubly freed proxy shows in the service's counts.)
    void expectReleasedThenFreed(wp<IZelksvc>& weak) {
        EXPECT_EQ(service->getStrongCount(), baseline.strong);
        weak.clear();
        EXPECT_EQ(zelktest::refCounts(*service), baseline);
    }

    RefCounts baseline{};
};

TEST_F(Lifetime, LookupProxyIsFreedWithItsLastReference) {
    sp<IZelksvc> intf = getZelkServ();
    ASSERT_NE(intf, nullptr);
    wp<IZelksvc> weak = intf;
    EXPECT_GT(service->getStrongCount(), baseline.strong);
    intf.clear();
    expectReleasedThenFreed(weak);
}

TEST_F(Lifetime, ProxyReleasedOnAnotherThreadIsFreed) {
    sp<IZelksvc> intf = getZelkServ();
    ASSERT_NE(intf, nullptr);
    wp<IZelksvc> weak = intf;
    std::thread([proxy = std::move(intf)]() mutable {
        proxy->getTemperatureValues();
        proxy.clear();
    }).join();
    expectReleasedThenFreed(weak);
}

// Copies of one proxy used and dropped on many threads at once: whichever drops the last one
// frees it, exactly once.
TEST_F(Lifetime, SharedProxyIsFreedByWhicheverThreadDropsItLast) {
    constexpr size_t kThreads = 16;
    sp<IZelksvc> intf = getZelkServ();
    ASSERT_NE(intf, nullptr);
    wp<IZelksvc> weak = intf;
    zelktest::StartBarrier barrier(kThreads);
    std::vector<std::thread> users;
    for (size_t t = 0; t < kThreads; ++t) {
        users.emplace_back([&barrier, proxy = intf]() mutable {
            barrier.arriveAndWait();
            for (int i = 0; i < 100; ++i) proxy->getTemperatureValues();
            proxy.clear();
        });
    }
    intf.clear();
    for (std::thread& user : users) user.join();
    expectReleasedThenFreed(weak);
}

struct HintPath {
    const char* name;
    const char* info;
    status_t status;
    int result;
    bool sent;  // whether the hint reaches the service's onTransact
};

// Each path a hint can take, with the service answering as given.
const HintPath kHintPaths[] = {
        {"Delivered", "appone/appone:ui/2.1/77", android::NO_ERROR, -1, true},
        {"DeadService", "appone/appone:ui/2.1/77", android::DEAD_OBJECT, 0, true},
        {"Bluetooth", "com.android.bluetooth/bt/1/5", android::NO_ERROR, 0, false},
        {"Malformed", "a/b/c", android::NO_ERROR, 0, false},
        {"HugePid", "a/b/c/99999999999999999999", android::NO_ERROR, -1, true},
};

TEST_F(Lifetime, HintsLeaveNoReferenceBehind) {
    zelktest::QuietLog quiet;
    for (const HintPath& path : kHintPaths) {
        SCOPED_TRACE(path.name);
        service->setTransactStatus(path.status);
        EXPECT_EQ(perf_hint_zelk(0, path.info), path.result);
        EXPECT_EQ(zelktest::refCounts(*service), baseline);
    }
}

TEST_F(Lifetime, MissingServiceHintLeavesNoReferenceBehind) {
    registry->removeService(kName);
    const RefCounts unpublished = zelktest::refCounts(*service);
    zelktest::QuietLog quiet;
    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/77"), 0);
    EXPECT_EQ(zelktest::refCounts(*service), unpublished);
}

// Many hints over every path, with a temperature read now and then. Run under valgrind (or
// LeakSanitizer) this shows any leak per call; the counts show any reference kept.
class LongHintRun : public Lifetime {};

TEST_F(LongHintRun, EveryPathManyTimes) {
    const size_t hints = zelktest::loadFromEnvironment("ZELK_RELIABILITY_LONG_RUN_HINTS", 100000);
    service->setTemperatures({36.5f, 40.0f});
    zelktest::QuietLog quiet;
    size_t wrong = 0;
    size_t sent = 0;
    constexpr size_t kPaths = sizeof(kHintPaths) / sizeof(kHintPaths[0]);
    for (size_t i = 0; i < hints; ++i) {
        const HintPath& path = kHintPaths[i % kPaths];
        service->setTransactStatus(path.status);
        if (perf_hint_zelk(0, path.info) != path.result) ++wrong;
        if (path.sent) ++sent;
        // A failed transaction brings no values back.
        const size_t values = path.status == android::NO_ERROR ? 2 : 0;
        if (i % 16 == 0 && getZelkServ()->getTemperatureValues().size() != values) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(service->received().size(), sent);
    EXPECT_EQ(zelktest::refCounts(*service), baseline);
}

}  // namespace
