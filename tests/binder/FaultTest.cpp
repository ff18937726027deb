// Faults across processes, on the platform's own libbinder and vndservicemanager on the kernel's
// driver: a service killed during a flood, an input too big for the driver's buffer, a slow
// service, hostile replies, and the platform's own waiting rules. Each test prints its figure.

#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <binder/IServiceManager.h>
#include <utils/String16.h>

#include "ChildProcess.h"
#include "IZelksvc.h"
#include "LogCapture.h"
#include "ServiceFixture.h"
#include "WireGolden.h"

namespace {

using android::sp;
using android::String16;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using zelktest::ChildProcess;
using zelktest::clientLine;
using zelktest::kError;
using zelktest::LogCapture;
using zelktest::LogLine;
using zelktest::percentile;
using zelktest::Received;

double msSince(steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(steady_clock::now() - start).count();
}

std::string infoOf(int pid) {
    return "com.example.app" + std::to_string(pid % 8) + "/proc/1." + std::to_string(pid) + "/" +
           std::to_string(pid);
}

class Fault : public zelktest::ServiceFixture {};

// ---------------------------------------------------------------------------------------------
// A service SIGKILLed and restarted three times while 8 host threads send hints.

struct SentHint {
    int pid;
    double startMs;  // since the flood began
    double tookMs;
    bool delivered;
};

TEST_F(Fault, ServiceKilledDuringAFloodOfEightThreads) {
    constexpr int kThreads = 8;
    constexpr int kRestarts = 3;
    zelktest::QuietLog quiet;
    startService({"--threads", "4"});

    const auto floodStart = steady_clock::now();
    std::atomic<bool> stop{false};
    std::vector<std::vector<SentHint>> sent(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                const int pid = (t + 1) * 100000 + i;
                const std::string info = infoOf(pid);
                const double startMs = msSince(floodStart);
                const bool delivered = perf_hint_zelk(0, info.c_str()) == -1;
                sent[t].push_back({pid, startMs, msSince(floodStart) - startMs, delivered});
            }
        });
    }
    // Each restart: killed, gone from the registry, started, registered again.
    std::vector<double> registeredAtMs;
    for (int r = 0; r < kRestarts; ++r) {
        std::this_thread::sleep_for(milliseconds(300));
        stopService();
        std::this_thread::sleep_for(milliseconds(200));
        startService({"--threads", "4"});
        registeredAtMs.push_back(msSince(floodStart));
    }
    std::this_thread::sleep_for(milliseconds(300));
    stop = true;
    for (std::thread& thread : threads) thread.join();

    std::set<int> recorded;
    for (const Received& r : received()) recorded.insert(r.pid);
    size_t total = 0, delivered = 0, receivedButFailed = 0;
    double maxMs = 0;
    std::vector<double> firstDeliveredAfter(kRestarts, -1);
    for (const std::vector<SentHint>& hints : sent) {
        for (const SentHint& hint : hints) {
            ++total;
            maxMs = std::max(maxMs, hint.tookMs);
            if (!hint.delivered) {
                receivedButFailed += recorded.count(hint.pid);
                continue;
            }
            ++delivered;
            EXPECT_EQ(recorded.count(hint.pid), 1u) << "pid " << hint.pid << " reported delivered";
            for (int r = 0; r < kRestarts; ++r) {
                const double end = hint.startMs + hint.tookMs;
                if (hint.startMs >= registeredAtMs[r] &&
                    (firstDeliveredAfter[r] < 0 || end < firstDeliveredAfter[r])) {
                    firstDeliveredAfter[r] = end;
                }
            }
        }
    }
    // Functional bound: the platform's 5 s getService wait, plus a margin for the VM.
    EXPECT_LT(maxMs, 8000);
    for (int r = 0; r < kRestarts; ++r) {
        EXPECT_GE(firstDeliveredAfter[r], 0) << "no hint delivered after restart " << r + 1;
        printf("restart %d: registered at %.0f ms, first hint delivered %.0f ms later\n", r + 1,
               registeredAtMs[r], firstDeliveredAfter[r] - registeredAtMs[r]);
    }
    printf("flood: %zu hints from %d threads over %d kills, %zu delivered (-1), %zu not; "
           "%zu received (%zu of them reported 0: killed after the record, before the reply); "
           "max hint latency %.0f ms\n",
           total, kThreads, kRestarts, delivered, total - delivered, recorded.size(),
           receivedButFailed, maxMs);
    EXPECT_EQ(perf_hint_zelk(0, infoOf(7).c_str()), -1);
}

// ---------------------------------------------------------------------------------------------
// Inputs the driver cannot carry. The service's buffer is 1 MB - 8 KB (BINDER_VM_SIZE).

TEST_F(Fault, PackageTooBigForTheDriverFailsAndTheNextHintArrives) {
    startService();
    struct Case {
        size_t packageBytes;
        bool fits;
    };
    for (const Case& c : {Case{256 * 1024, true}, Case{2 * 1024 * 1024, false}}) {
        SCOPED_TRACE(std::to_string(c.packageBytes) + "-byte package");
        const std::string package(c.packageBytes, 'p');
        const std::string info = package + "/proc/1.0/77";
        LogCapture log;
        const auto start = steady_clock::now();
        const int result = perf_hint_zelk(0, info.c_str());
        const double tookMs = msSince(start);
        const std::vector<LogLine> lines = log.lines(zelktest::kClientTag);
        ASSERT_FALSE(lines.empty());
        if (c.fits) {
            EXPECT_EQ(result, -1);
            ASSERT_EQ(received().size(), 1u);
            EXPECT_EQ(received()[0].pkg_name, package);
        } else {
            EXPECT_EQ(result, 0);
            const std::string failed = "setAppInfo transaction failed: FAILED_TRANSACTION (" +
                                       std::to_string(android::FAILED_TRANSACTION) + ")";
            EXPECT_EQ(lines.back(), clientLine(kError, failed));
            EXPECT_EQ(received().size(), 1u) << "nothing more recorded";
        }
        printf("package of %zu bytes: %d in %.1f ms, last line \"%.70s\"\n", c.packageBytes,
               result, tookMs, lines.back().message.c_str());
    }
    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/78"), -1);
    EXPECT_EQ(received().back().pid, 78);
}

// ---------------------------------------------------------------------------------------------
// One binder thread taking 50 ms per transaction, 8 host threads: hints queue in the driver.

TEST_F(Fault, SlowServiceQueuesEveryHint) {
    constexpr int kThreads = 8;
    constexpr int kHintsEach = 6;
    constexpr int kDelayMs = 50;
    startService({"--threads", "1", "--delay-ms", std::to_string(kDelayMs)});
    zelktest::QuietLog quiet;
    std::mutex lock;
    std::vector<double> latencies;
    std::atomic<int> failed{0};
    const auto start = steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 1; t <= kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kHintsEach; ++i) {
                const auto hintStart = steady_clock::now();
                if (perf_hint_zelk(0, infoOf(t * 1000 + i).c_str()) != -1) ++failed;
                std::lock_guard<std::mutex> guard(lock);
                latencies.push_back(msSince(hintStart));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const double totalMs = msSince(start);

    EXPECT_EQ(failed.load(), 0);
    std::set<int> pids;
    for (const Received& r : received()) EXPECT_TRUE(pids.insert(r.pid).second) << r.pid;
    EXPECT_EQ(pids.size(), static_cast<size_t>(kThreads * kHintsEach));
    // One thread serves them one after another: the run cannot be shorter than their sum.
    EXPECT_GE(totalMs, kThreads * kHintsEach * kDelayMs);
    printf("slow service (1 thread, %d ms each), %d host threads x %d hints: %.0f ms in all; "
           "latency p50 %.0f ms, p99 %.0f ms, max %.0f ms\n",
           kDelayMs, kThreads, kHintsEach, totalMs, percentile(latencies, 0.5),
           percentile(latencies, 0.99), percentile(latencies, 1.0));
}

// ---------------------------------------------------------------------------------------------
// Replies to getTemperatureValues that lie about their count or end early. The client keeps
// only the values present: at most (reply size - 4) / 4.

struct HostileReply {
    const char* name;
    std::vector<float> values;  // what the service holds, written after the count
    bool countSet;
    int32_t count;  // the count written in place of values.size()
    size_t cut;     // bytes cut off the end of the reply
    std::vector<float> expected;
};

TEST_F(Fault, HostileTemperatureRepliesAreBoundedByWhatArrived) {
    const std::vector<float> three{36.5f, -0.0f, 41.25f};
    const std::vector<HostileReply> cases{
            {"negative count", three, true, -5, 0, {}},
            {"INT_MIN count", three, true, INT_MIN, 0, {}},
            {"INT_MAX count over three values", three, true, INT_MAX, 0, three},
            {"INT_MAX count over none", {}, true, INT_MAX, 0, {}},
            {"count beyond the reply", three, true, 10, 0, three},
            {"count short of the reply", three, true, 2, 0, {36.5f, -0.0f}},
            {"last value cut off", three, false, 0, 2, {36.5f, -0.0f}},
            {"count cut off", {}, false, 0, 2, {}},
            {"empty reply", {}, false, 0, 4, {}},
    };
    for (const HostileReply& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options;
        if (!c.values.empty()) {
            std::string list;
            for (float v : c.values) {
                char text[32];
                snprintf(text, sizeof(text), "%a", static_cast<double>(v));
                list += (list.empty() ? "" : ",") + std::string(text);
            }
            options.insert(options.end(), {"--temperatures", list});
        }
        if (c.countSet) options.insert(options.end(), {"--reply-count", std::to_string(c.count)});
        if (c.cut > 0) options.insert(options.end(), {"--reply-cut", std::to_string(c.cut)});
        startService(options);
        sp<IZelksvc> intf = getZelkServ();
        ASSERT_NE(intf, nullptr);
        const std::vector<float> got = intf->getTemperatureValues();
        const size_t replySize = 4 + 4 * c.values.size() - c.cut;
        EXPECT_LE(got.size(), replySize < 4 ? 0 : (replySize - 4) / 4);
        EXPECT_EQ(zelktest::floatBits(got), zelktest::floatBits(c.expected));
        printf("%-32s reply %2zu bytes: %zu values\n", c.name, replySize, got.size());
        intf.clear();
        stopService();
    }
}

// ---------------------------------------------------------------------------------------------
// The platform's own waiting rules, kept as they are.

class PlatformRules : public zelktest::ServiceFixture {};

// getService asks checkService, then again every 100 ms (the vendor step on /dev/vndbinder) for
// up to 5 s: a name that never comes costs those 5 s, a name that comes in time is returned as
// soon as a retry sees it. This is the wait a hint meets when the service dies between the
// library's checkService and its getService. (From Android 11 getService is deprecated for that
// poll, which is what this test measures.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST_F(PlatformRules, GetServiceRetriesForFiveSeconds) {
    // The vendor step, and /dev/binder's too while sys.boot_completed is unset, as in the VM.
    constexpr double kRetryMs = 100;
    const sp<android::IServiceManager> sm = android::defaultServiceManager();
    // libbinder logs one "Waiting for service" line before each retry; how many fit in the 5 s
    // is its own affair and the VM's speed, so they are reported, not checked.
    auto retriesLogged = [](const LogCapture& log) {
        size_t retries = 0;
        for (const LogLine& line : log.lines()) {
            retries += line.message.find("Waiting for service") != std::string::npos;
        }
        return retries;
    };
    std::unique_ptr<LogCapture> log = std::make_unique<LogCapture>();
    auto start = steady_clock::now();
    EXPECT_EQ(sm->getService(String16("zelksvc.never")), nullptr);
    const double missingMs = msSince(start);
    const size_t missingRetries = retriesLogged(*log);
    EXPECT_GE(missingMs, 5000);
    EXPECT_LT(missingMs, 8000);
    log.reset();  // one capture at a time
    log = std::make_unique<LogCapture>();

    double registeredAfterMs = 0;
    start = steady_clock::now();
    std::thread late([&] {
        std::this_thread::sleep_for(milliseconds(1000));
        startService();
        registeredAfterMs = msSince(start);
    });
    const sp<android::IBinder> found = sm->getService(String16(kZelkServiceName));
    const double foundMs = msSince(start);
    late.join();
    EXPECT_NE(found, nullptr);
    EXPECT_GE(foundMs, 1000);
    // Seen by the first retry or the second after the registration, not after a long sleep.
    // registeredAfterMs is taken once the fixture has seen the name itself, so the bound holds
    // with room for the emulated VMs.
    EXPECT_LT(foundMs - registeredAfterMs, 2 * kRetryMs + 100) << "registered after "
                                                               << registeredAfterMs << " ms";
    printf("getService: a missing name gave null after %.0f ms and %zu retries; a name "
           "registered after %.0f ms was returned after %.0f ms and %zu retries\n",
           missingMs, missingRetries, registeredAfterMs, foundMs, retriesLogged(*log));
}

#pragma GCC diagnostic pop

// defaultServiceManager() pings the context manager and sleeps 1 s between tries until one is
// there: a host started before its service manager blocks in its first hint, then delivers it.
// The manager here is servicemanager on /dev/binder, which no other test uses; the host is
// stopped while the manager and the service come up, so it cannot look before the name is in.
TEST_F(PlatformRules, HostStartedBeforeTheManagerDeliversOnceItIsUp) {
    const char* driver = "/dev/binder";
    ZELK_REQUIRE_BINDER_DEVICE(driver);
    const std::string hostOutput = zelktest::scratchFile("host-on-binder");
    ChildProcess host({ZELK_HOST_ON_DRIVER_PROGRAM, driver, infoOf(4242)}, hostOutput);
    ASSERT_TRUE(host.started());
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_EQ(zelktest::readFile(hostOutput).find("hint "), std::string::npos)
            << "the host did not wait for a manager";

    ::kill(host.pid(), SIGSTOP);
    const std::string managerOutput = zelktest::scratchFile("servicemanager-binder");
    ChildProcess manager({ZELK_SYSTEM_MANAGER_PROGRAM, driver}, managerOutput,
                         zelktest::Domain::kServiceManager);
    ChildProcess binderService(
            {ZELK_SERVICE_PROGRAM, "--driver", driver, "--record", record}, serviceOutput,
            zelktest::Domain::kService);
    const auto deadline = steady_clock::now() + milliseconds(5000);
    while (zelktest::readFile(serviceOutput).find("registered") == std::string::npos &&
           steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_NE(zelktest::readFile(serviceOutput).find("registered"), std::string::npos)
            << zelktest::readFile(serviceOutput) << zelktest::readFile(managerOutput);
    ::kill(host.pid(), SIGCONT);

    EXPECT_EQ(host.wait(), 0);
    const std::string output = zelktest::readFile(hostOutput);
    ASSERT_NE(output.find("hint " + infoOf(4242) + " = -1 after "), std::string::npos) << output;
    const std::vector<Received> got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].pid, 4242);
    printf("host started before the manager: %s",
           output.substr(output.find("hint ")).c_str());
    binderService.kill(SIGKILL);
    manager.kill(SIGKILL);
}

}  // namespace
