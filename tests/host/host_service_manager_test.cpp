// HostServiceManager: registration, the bounded lookups and concurrent use. Each test uses its
// own registry; the process's default one is tested in host_default_service_manager_test.

#include <hostservicemanager/HostServiceManager.h>

#include <binder/Binder.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using android::BAD_VALUE;
using android::BBinder;
using android::IBinder;
using android::IServiceManager;
using android::NAME_NOT_FOUND;
using android::NO_ERROR;
using android::sp;
using android::String16;
using android::String8;
using android::Vector;
using android::wp;
using android::host::getServiceTimeout;
using android::host::HostServiceManager;
using android::host::setGetServiceTimeout;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// The order of the list is kept, so a test that compares the result checks the registry's own
// sorting. Plain strings compare directly with a braced list.
std::vector<std::string> names(const Vector<String16>& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.size(); ++i) out.emplace_back(String8(list[i]).c_str());
    return out;
}

class ServiceManagerTest : public ::testing::Test {
protected:
    // The bound is set through free functions and shared by the whole process, unlike the
    // registry, so it is saved here and put back in TearDown(). Without that, a 5000 ms bound set
    // in one test would carry over into the next.
    void SetUp() override { mSavedTimeout = getServiceTimeout(); }
    void TearDown() override { setGetServiceTimeout(mSavedTimeout); }

    sp<HostServiceManager> sm = new HostServiceManager();
    const String16 kName{"vendor.zelk.test"};

private:
    milliseconds mSavedTimeout{0};
};

TEST_F(ServiceManagerTest, AddThenLookUp) {
    sp<IBinder> service = new BBinder();
    EXPECT_EQ(sm->checkService(kName), nullptr);

    ASSERT_EQ(NO_ERROR, sm->addService(kName, service));
    // Comparing sp pointers compares addresses, so this asks for the very object that was added.
    EXPECT_EQ(service, sm->checkService(kName));
    EXPECT_EQ(service, sm->getService(kName));
    // Names are compared whole.
    EXPECT_EQ(sm->checkService(String16("vendor.zelk")), nullptr);
    EXPECT_EQ(sm->checkService(String16("vendor.zelk.test2")), nullptr);
}

TEST_F(ServiceManagerTest, NullServiceIsRejected) {
    EXPECT_EQ(BAD_VALUE, sm->addService(kName, nullptr));
    EXPECT_EQ(sm->checkService(kName), nullptr);
    // checkService() returns null both for an absent name and for a stored null, so only the empty
    // list shows that no entry was left behind.
    EXPECT_TRUE(sm->listServices().empty());
}

TEST_F(ServiceManagerTest, AddingAgainReplaces) {
    sp<IBinder> first = new BBinder();
    sp<IBinder> second = new BBinder();
    ASSERT_EQ(NO_ERROR, sm->addService(kName, first));
    ASSERT_EQ(NO_ERROR, sm->addService(kName, second));
    EXPECT_EQ(second, sm->checkService(kName));
    // A count of one shows that the second add took over the entry and did not leave the first
    // beside it.
    EXPECT_EQ(1u, sm->listServices().size());
}

TEST_F(ServiceManagerTest, RemovedServiceDisappears) {
    sp<IBinder> service = new BBinder();
    wp<IBinder> weak = service;
    ASSERT_EQ(NO_ERROR, sm->addService(kName, service));
    // With the local strong reference dropped, only the registry can keep the binder alive, which
    // is what the weak pointer then observes.
    service.clear();
    EXPECT_NE(weak.promote(), nullptr);  // the registry holds it

    EXPECT_EQ(NO_ERROR, sm->removeService(kName));
    EXPECT_EQ(weak.promote(), nullptr);  // and lets it go
    EXPECT_EQ(sm->checkService(kName), nullptr);
    EXPECT_EQ(NAME_NOT_FOUND, sm->removeService(kName));
}

TEST_F(ServiceManagerTest, ListServicesIsSortedAndFilteredByDumpPriority) {
    sp<IBinder> b = new BBinder();
    // Names go in as c, a, b, so insertion order cannot pass for sorted order. This add gives no
    // priority and is expected to count as DEFAULT below.
    sm->addService(String16("c.default"), b);
    sm->addService(String16("a.critical"), b, false, IServiceManager::DUMP_FLAG_PRIORITY_CRITICAL);
    sm->addService(String16("b.high"), b, false, IServiceManager::DUMP_FLAG_PRIORITY_HIGH);

    EXPECT_EQ((std::vector<std::string>{"a.critical", "b.high", "c.default"}),
              names(sm->listServices()));
    EXPECT_EQ(std::vector<std::string>{"a.critical"},
              names(sm->listServices(IServiceManager::DUMP_FLAG_PRIORITY_CRITICAL)));
    // The flags act as a mask: HIGH | DEFAULT keeps b.high and c.default and drops a.critical.
    EXPECT_EQ((std::vector<std::string>{"b.high", "c.default"}),
              names(sm->listServices(IServiceManager::DUMP_FLAG_PRIORITY_HIGH |
                                     IServiceManager::DUMP_FLAG_PRIORITY_DEFAULT)));
}

// ------------------------------------------------------------------------------------------------
// Bounded waits

TEST_F(ServiceManagerTest, GetServiceFindsAServiceAddedWhileItWaits) {
    setGetServiceTimeout(milliseconds(5000));  // generous: only the outcome is checked
    sp<IBinder> service = new BBinder();
    std::thread adder([&] {
        // The delay gives the main thread time to make its checkService() call and begin waiting
        // before the name appears.
        std::this_thread::sleep_for(milliseconds(20));
        sm->addService(kName, service);
    });
    EXPECT_EQ(sm->checkService(kName), nullptr);  // checkService does not wait
    EXPECT_EQ(service, sm->getService(kName));
    // The thread uses locals by reference and must end before they go; destroying a joinable
    // std::thread would also terminate the process.
    adder.join();
}

TEST_F(ServiceManagerTest, GetServiceGivesUpAtTheBound) {
    for (milliseconds bound : {milliseconds(0), milliseconds(60)}) {
        SCOPED_TRACE(bound.count());
        setGetServiceTimeout(bound);
        EXPECT_EQ(bound, getServiceTimeout());
        // Another name arriving meanwhile does not end the wait with the wrong answer.
        std::thread other([&] { sm->addService(String16("vendor.zelk.other"), new BBinder()); });
        // The clock starts before the call, so the measured time covers the whole wait. Only a
        // lower limit is checked, since a busy machine may take longer.
        const auto start = steady_clock::now();
        EXPECT_EQ(sm->getService(kName), nullptr);
        EXPECT_GE(steady_clock::now() - start, bound);
        other.join();
    }
}

TEST_F(ServiceManagerTest, NegativeBoundMeansNoWait) {
    setGetServiceTimeout(milliseconds(-10));
    // The setter clamps to zero, so -10 reads back as 0 and the lookup below returns without
    // waiting.
    EXPECT_EQ(milliseconds(0), getServiceTimeout());
    EXPECT_EQ(sm->getService(kName), nullptr);
}

// Lookups share the lock: a reader blocked in getService() for an absent name must not hold up
// other lookups or the add that ends its wait.
TEST_F(ServiceManagerTest, WaitingLookupDoesNotBlockOthers) {
    setGetServiceTimeout(milliseconds(5000));
    sp<IBinder> present = new BBinder();
    sm->addService(String16("vendor.zelk.present"), present);

    std::vector<std::thread> waiters;
    // Sized before the threads start, so the vector never reallocates and each thread writes only
    // its own element.
    std::vector<sp<IBinder>> found(4);
    for (size_t i = 0; i < found.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        waiters.emplace_back([&, i] { found[i] = sm->getService(kName); });
    }
    const auto start = steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(present, sm->checkService(String16("vendor.zelk.present")));
    }
    // A lookup stuck behind a waiter would be held for about the 5000 ms bound, beyond this 4000
    // ms limit.
    EXPECT_LT(steady_clock::now() - start, milliseconds(4000));
    sp<IBinder> service = new BBinder();
    // A single add has to end the wait of all four threads, not just one.
    sm->addService(kName, service);
    for (auto& t : waiters) t.join();
    for (const auto& f : found) EXPECT_EQ(service, f);
}

TEST_F(ServiceManagerTest, ConcurrentAddsAndLookups) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Thread 3's item 17 becomes "svc.3.17". No two threads share a name, so none
                // replaces another's entry and each must read back its own binder.
                const String16 name(("svc." + std::to_string(t) + "." + std::to_string(i)).c_str());
                sp<IBinder> b = new BBinder();
                sm->addService(name, b);
                EXPECT_EQ(b, sm->checkService(name));
                // The result is dropped; the call is there to walk the registry while other
                // threads add to it.
                sm->listServices();
            }
        });
    }
    for (auto& t : threads) t.join();
    // 8 threads times 50 names gives 400 entries; an insertion lost to a race would lower the
    // count.
    EXPECT_EQ(static_cast<size_t>(kThreads * kPerThread), sm->listServices().size());
}

// Runs only under the ctest entries that set ZELK_HOST_GETSERVICE_TIMEOUT_MS (and the value it
// should produce), each in a fresh process so that the variable is read on first use.
TEST(GetServiceTimeoutEnvironment, SetsTheBound) {
    const char* expected = getenv("ZELK_TEST_EXPECTED_TIMEOUT_MS");
    // The skip returns from the test, so atoll() is never given a null pointer.
    if (expected == nullptr) GTEST_SKIP() << "ZELK_TEST_EXPECTED_TIMEOUT_MS is not set";
    EXPECT_EQ(milliseconds(atoll(expected)), getServiceTimeout());
}

TEST(GetServiceTimeout, DefaultsToAHundredMilliseconds) {
    if (getenv("ZELK_HOST_GETSERVICE_TIMEOUT_MS") != nullptr) {
        GTEST_SKIP() << "ZELK_HOST_GETSERVICE_TIMEOUT_MS is set";
    }
    // When the fixture's tests ran earlier in the same process, this holds because TearDown()
    // restored the bound each time.
    EXPECT_EQ(milliseconds(100), getServiceTimeout());
}

}  // namespace
