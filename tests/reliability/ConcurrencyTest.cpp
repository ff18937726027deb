// The library under many threads at once: racing first hints, a flood of hints to one service,
// and lookups and temperature reads while the service changes under them.
//
// Every test runs in a process of its own under ctest (gtest_discover_tests); the first-hint
// race needs that, and is defined first so that a plain run of the whole program also works.
//
// ZELK_RELIABILITY_HINTS_PER_THREAD sets the hints each thread sends in the flood (default
// 10000).

#include <binder/IInterface.h>
#include <gtest/gtest.h>
#include <hostservicemanager/HostServiceManager.h>
#include <hostprops/HostProperties.h>
#include <utils/String16.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FakeZelkService.h"
#include "IZelksvc.h"
#include "LogCapture.h"
#include "PublishedServiceTest.h"
#include "ReliabilitySupport.h"

namespace {

using android::IBinder;
using android::IInterface;
using android::sp;
using android::String16;
using zelktest::AppInfo;
using zelktest::FakeZelkService;
using zelktest::StartBarrier;

const String16 kName("zelksvc");
constexpr size_t kThreads = 16;
constexpr size_t kCallsPerThread = 2000;

// Runs body(thread index) on `threads` threads released together, and waits for them all.
template <typename Body>
void runTogether(size_t threads, Body body) {
    StartBarrier barrier(threads);
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&barrier, &body, t] {
            barrier.arriveAndWait();
            body(t);
        });
    }
    for (std::thread& worker : workers) worker.join();
}

class Concurrency : public zelktest::PublishedServiceTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(publish(service));
        registry->resetCounts();
    }

    zelktest::QuietLog quiet;
};

TEST_F(Concurrency, RacingFirstHintsReadTheSwitchOnce) {
    ASSERT_EQ(android::host::propertyGetCount(), 0u)
            << "must send the process's first hint: run it alone, "
               "--gtest_filter=Concurrency.RacingFirstHintsReadTheSwitchOnce";
    constexpr size_t kRacers = 32;
    std::vector<int> results(kRacers, 0);
    runTogether(kRacers, [&](size_t t) {
        const std::string info = "app.race/p/1/" + std::to_string(t);
        results[t] = perf_hint_zelk(0, info.c_str());
    });

    EXPECT_EQ(android::host::propertyGetCount(), 1u);
    EXPECT_EQ(results, std::vector<int>(kRacers, -1));
    // Every racer saw the switch on, none only the "already read" mark.
    std::vector<bool> seen(kRacers, false);
    for (const AppInfo& info : service->received()) {
        ASSERT_LT(static_cast<size_t>(info.pid), kRacers);
        EXPECT_FALSE(seen[info.pid]) << "pid " << info.pid << " received twice";
        seen[info.pid] = true;
    }
    EXPECT_EQ(seen, std::vector<bool>(kRacers, true));
}

// Thread t sends package "app.<t>", version "v<t>.<seq>" and pid <seq> for seq = 0, 1, ...
TEST_F(Concurrency, EveryHintOfManyThreadsArrivesOnceAndIntact) {
    const size_t per_thread =
            zelktest::loadFromEnvironment("ZELK_RELIABILITY_HINTS_PER_THREAD", 10000);
    std::vector<size_t> not_delivered(kThreads, 0);
    runTogether(kThreads, [&](size_t t) {
        const std::string prefix = "app." + std::to_string(t);
        for (size_t seq = 0; seq < per_thread; ++seq) {
            const std::string info = prefix + "/" + prefix + ":ui/v" + std::to_string(t) + "." +
                                     std::to_string(seq) + "/" + std::to_string(seq);
            if (perf_hint_zelk(0, info.c_str()) != -1) ++not_delivered[t];
        }
    });
    EXPECT_EQ(not_delivered, std::vector<size_t>(kThreads, 0));

    // Each thread's hints arrive in the order it sent them, so the next one expected from
    // thread t is always its sequence number next[t].
    const std::vector<AppInfo> received = service->received();
    ASSERT_EQ(received.size(), kThreads * per_thread);
    std::map<std::string, size_t> sender;
    for (size_t t = 0; t < kThreads; ++t) sender["app." + std::to_string(t)] = t;
    std::vector<size_t> next(kThreads, 0);
    size_t wrong = 0;
    std::string first_wrong;
    for (const AppInfo& info : received) {
        auto it = sender.find(info.pkg_name);
        const size_t t = it != sender.end() ? it->second : 0;
        const bool intact = it != sender.end() && info.pid == static_cast<int32_t>(next[t]) &&
                            info.ver == "v" + std::to_string(t) + "." + std::to_string(next[t]);
        if (!intact) {
            if (wrong++ == 0) {
                first_wrong =
                        info.pkg_name + " pid " + std::to_string(info.pid) + " ver " + info.ver;
            }
            continue;
        }
        ++next[t];
    }
    EXPECT_EQ(wrong, 0u) << "first lost, repeated or mangled hint: " << first_wrong;
    EXPECT_EQ(next, std::vector<size_t>(kThreads, per_thread));
    EXPECT_EQ(registry->checkCount("zelksvc"), kThreads * per_thread);
    EXPECT_EQ(registry->getCount("zelksvc"), kThreads * per_thread);
}

// Readers on one shared proxy and on proxies of their own, while the service switches between
// two lists: every read is one list whole, never a mix or a torn value.
TEST_F(Concurrency, TemperatureReadsSeeWholeLists) {
    const std::vector<float> kFirst{1.5f, 2.5f, 3.5f};
    const std::vector<float> kSecond{-10.0f, 0.0f, 10.0f, 20.0f, 30.0f};
    service->setTemperatures(kFirst);
    const sp<IZelksvc> shared = getZelkServ();
    ASSERT_NE(shared, nullptr);

    std::atomic<bool> stop{false};
    std::thread switcher([&] {
        while (!stop) {
            service->setTemperatures(kSecond);
            std::this_thread::yield();
            service->setTemperatures(kFirst);
        }
    });
    std::vector<size_t> torn(kThreads, 0);
    runTogether(kThreads, [&](size_t t) {
        for (size_t i = 0; i < kCallsPerThread; ++i) {
            const sp<IZelksvc> intf = t % 2 == 0 ? shared : getZelkServ();
            const std::vector<float> values =
                    intf != nullptr ? intf->getTemperatureValues() : std::vector<float>();
            if (values != kFirst && values != kSecond) ++torn[t];
        }
    });
    stop = true;
    switcher.join();

    EXPECT_EQ(torn, std::vector<size_t>(kThreads, 0));
    EXPECT_EQ(service->transactionCount(IZelksvc::GET_TEMPERATURE_VALUES),
              kThreads * kCallsPerThread);
}

// Lookups while the service is unpublished and published again: each finds the service or
// nothing, and once all proxies are gone the service holds no more references than before.
TEST_F(Concurrency, LookupsWhileTheServiceComesAndGoes) {
    android::host::setGetServiceTimeout(std::chrono::milliseconds(0));
    const zelktest::RefCounts baseline = zelktest::refCounts(*service);
    std::atomic<bool> stop{false};
    std::thread flapper([&] {
        while (!stop) {
            registry->removeService(kName);
            std::this_thread::yield();
            registry->addService(kName, service, false,
                                 android::IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT);
        }
    });
    std::vector<size_t> wrong(kThreads, 0);
    runTogether(kThreads, [&](size_t t) {
        for (size_t i = 0; i < kCallsPerThread; ++i) {
            const sp<IZelksvc> intf = getZelkServ();
            if (intf != nullptr && IInterface::asBinder(intf) != sp<IBinder>(service)) ++wrong[t];
        }
    });
    stop = true;
    flapper.join();

    EXPECT_EQ(wrong, std::vector<size_t>(kThreads, 0));
    EXPECT_EQ(registry->checkCount("zelksvc"), kThreads * kCallsPerThread);
    EXPECT_EQ(zelktest::refCounts(*service), baseline);
}

}  // namespace
