// The library against Android 10's own libbinder and service manager on the kernel's binder
// driver: the service is another process (zelksvc-service), found through the shape's manager
// (vndservicemanager on /dev/vndbinder, servicemanager on /dev/binder), and it can really die.
// Runs in the binder VM, with that manager serving the shape's node.

#include <signal.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "ChildProcess.h"
#include "IZelksvc.h"
#include "LogCapture.h"
#include "ServiceFixture.h"
#include "WireGolden.h"

namespace {

using android::sp;
using android::String16;
using android::String8;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using zelktest::ChildProcess;
using zelktest::clientLine;
using zelktest::kError;
using zelktest::kInfo;
using zelktest::LogCapture;
using zelktest::LogLine;
using zelktest::Received;
using zelktest::waitForRegistration;

const LogLine kInside = clientLine(kInfo, "inside perf_hint_zelk");
const LogLine kNotAlive = clientLine(kError, "zelksvc not alive");
const LogLine kNotPublished = clientLine(kError, "zelksvc service not published!");

std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xf];
    }
    return hex;
}

class CrossProcess : public zelktest::ServiceFixture {};

// ---------------------------------------------------------------------------------------------
// Delivery and the protocol's bytes

TEST_F(CrossProcess, DeliveredHintIsDecodedByTheService) {
    startService();
    LogCapture log;
    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/77"), -1);
    const std::vector<Received> got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].pid, 77);
    EXPECT_EQ(got[0].pkg_name, "appone");
    EXPECT_EQ(got[0].ver, "2.1");
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              (std::vector<LogLine>{
                      kInside,
                      clientLine(kInfo, "'activity start' pid:77, pkg_name:appone, "
                                        "proc_name:appone:ui, ver:2.1"),
                      clientLine(kInfo, "zelksvc: pid 77, pkg_name appone, ver 2.1")}));
}

TEST_F(CrossProcess, RequestsCrossTheDriverAsTheGoldenBytes) {
    startService();
    for (const zelktest::GoldenAppInfo& call : zelktest::kGoldenAppInfos) {
        sp<IZelksvc> intf = getZelkServ();
        ASSERT_NE(intf, nullptr);
        intf->setAppInfo(call.pid, String8(call.pkg_name), String8(call.ver));
    }
    const std::vector<Received> got = received();
    ASSERT_EQ(got.size(), std::size(zelktest::kGoldenAppInfos));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(zelktest::kGoldenAppInfos[i].record);
        EXPECT_EQ(got[i].bytes, hexOf(zelktest::goldenBytes(zelktest::kGoldenAppInfos[i].record)));
    }
}

std::string hexFloatList(const std::vector<float>& values) {
    std::string list;
    for (float value : values) {
        char text[32];
        snprintf(text, sizeof(text), "%a", static_cast<double>(value));
        list += (list.empty() ? "" : ",") + std::string(text);
    }
    return list;
}

TEST_F(CrossProcess, TemperaturesArriveBitForBit) {
    std::vector<float> values = zelktest::goldenTemperatures();
    for (int i = 0; i < 1024; ++i) values.push_back(static_cast<float>(i) * 0.125f - 40.0f);
    startService({"--temperatures", hexFloatList(values)});
    sp<IZelksvc> intf = getZelkServ();
    ASSERT_NE(intf, nullptr);
    EXPECT_EQ(zelktest::floatBits(intf->getTemperatureValues()), zelktest::floatBits(values));
}

TEST_F(CrossProcess, WrongInterfaceTokenIsRefused) {
    startService();
    sp<android::IBinder> binder =
            android::defaultServiceManager()->checkService(String16(kZelkServiceName));
    ASSERT_NE(binder, nullptr);
    for (const char* token : {"zelksvc", "Zelksvc2", ""}) {
        SCOPED_TRACE(token);
        android::Parcel data;
        android::Parcel reply;
        data.writeInterfaceToken(String16(token));
        data.writeInt32(5);
        data.writeString8(String8("intruder"));
        data.writeString8(String8("1"));
        EXPECT_EQ(binder->transact(IZelksvc::SET_APP_INFO, data, &reply, 0),
                  android::PERMISSION_DENIED);
    }
    EXPECT_TRUE(received().empty());
}

// ---------------------------------------------------------------------------------------------
// Hints that send nothing

TEST_F(CrossProcess, NoServiceFailsPromptlyWithBothLines) {
    LogCapture log;
    const auto start = steady_clock::now();
    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/77"), 0);
    // getService would wait up to 5 s for the name; checkService answers at once.
    EXPECT_LT(steady_clock::now() - start, milliseconds(2500));
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              (std::vector<LogLine>{kInside, kNotAlive, kNotPublished}));
}

TEST_F(CrossProcess, SkippedHintsSendNothing) {
    startService();
    EXPECT_EQ(perf_hint_zelk(0, "com.android.bluetooth/com.android.bluetooth/10/1234"), 0);
    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1"), 0);  // three fields
    EXPECT_EQ(perf_hint_zelk(0, "//appone//"), 0);

    // The switch is read once per process: a host process of its own with it off.
    const std::string output = zelktest::scratchFile("zelk-hint-off");
    ChildProcess host({ZELK_HINT_PROGRAM, "--no-service", "--property",
                       "ro.vendor.zelk.enable=false", "appone/appone:ui/2.1/77"},
                      output);
    EXPECT_EQ(host.wait(), 0);
    EXPECT_NE(zelktest::readFile(output).find("perf_hint_zelk(\"appone/appone:ui/2.1/77\") = -1"),
              std::string::npos)
            << zelktest::readFile(output);
    EXPECT_TRUE(received().empty());
}

// Android's own service tool (vndservice on the vendor shape, service on the system shape), as
// an integrator checks a device from a userdebug build's root shell: it lists the name with its
// interface, and calls it by code.
TEST_F(CrossProcess, ServiceToolListsAndCallsTheService) {
    startService({"--temperatures", "36.5"});
    auto run = [](const std::vector<std::string>& args) {
        const std::string output = zelktest::scratchFile("service-tool");
        std::vector<std::string> argv{ZELK_SERVICE_TOOL_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildProcess tool(argv, output, zelktest::Domain::kDebugRoot);
        EXPECT_EQ(tool.wait(), 0) << zelktest::readFile(output);
        return zelktest::readFile(output);
    };
    const std::string listed = run({"list"});
    EXPECT_NE(listed.find("\tzelksvc: [Zelksvc]\n"), std::string::npos) << listed;
    // getTemperatureValues' reply as the tool dumps it, a 32-bit word at a time: the count 1 and
    // 36.5f (0x42120000). Android 14's dump puts a tab after the parenthesis.
    const std::string reply = run({"call", "zelksvc", "2"});
    const bool dumped = reply.find("Result: Parcel(00000001 42120000 ") != std::string::npos ||
                        reply.find("Result: Parcel(\t00000001 42120000 ") != std::string::npos;
    EXPECT_TRUE(dumped) << reply;
}

// ---------------------------------------------------------------------------------------------
// A service that dies

// The service dies inside the transaction: the driver answers DEAD_OBJECT, and a hint that did
// not arrive is not reported as delivered.
TEST_F(CrossProcess, HintToAServiceThatDiesIsNotDelivered) {
    startService({"--die-on-set-app-info"});
    LogCapture log;
    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/77"), 0);
    const std::vector<LogLine> lines = log.lines(zelktest::kClientTag);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), clientLine(kError, "setAppInfo transaction failed: DEAD_OBJECT (" +
                                                       std::to_string(android::DEAD_OBJECT) +
                                                       ")"));
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(service->wait(), 3);
    service.reset();
    EXPECT_TRUE(waitForRegistration(false));
}

// Killed while a host thread keeps sending hints: every hint ends, the name goes, and a
// restarted service is found under the same name. Every hint reported delivered was received.
TEST_F(CrossProcess, KilledServiceDropsItsNameAndComesBack) {
    zelktest::QuietLog quiet;
    startService();
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<int> deliveredPids;
    std::thread hints([&] {
        while (!stop) {
            const int pid = 1000 + sent++;
            const std::string info = "appone/appone:ui/2.1/" + std::to_string(pid);
            if (perf_hint_zelk(0, info.c_str()) == -1) deliveredPids.push_back(pid);
        }
    });
    std::this_thread::sleep_for(milliseconds(200));
    stopService();
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/1"), 0);
    startService();
    std::this_thread::sleep_for(milliseconds(200));
    stop = true;
    hints.join();

    EXPECT_EQ(perf_hint_zelk(0, "appone/appone:ui/2.1/2"), -1);
    std::set<int> recorded;
    for (const Received& r : received()) recorded.insert(r.pid);
    for (int pid : deliveredPids) EXPECT_EQ(recorded.count(pid), 1u) << "pid " << pid;
    EXPECT_EQ(recorded.count(2), 1u);
    EXPECT_GT(deliveredPids.size(), 0u);
    printf("hints sent %d, delivered %zu, received %zu\n", sent.load(), deliveredPids.size(),
           recorded.size());
}

// ---------------------------------------------------------------------------------------------
// Many senders

// Every received hint, keyed by pid, must be unique and carry the fields its sender made.
void expectEachOnceIntact(const std::vector<Received>& got, size_t expected,
                          std::string (*pkgOf)(int), std::string (*verOf)(int)) {
    std::set<int> pids;
    for (const Received& r : got) {
        EXPECT_TRUE(pids.insert(r.pid).second) << "pid " << r.pid << " received twice";
        EXPECT_EQ(r.pkg_name, pkgOf(r.pid));
        EXPECT_EQ(r.ver, verOf(r.pid));
    }
    EXPECT_EQ(pids.size(), expected);
}

std::string pkgOfPid(int pid) { return "com.example.app" + std::to_string(pid / 1000); }
std::string verOfPid(int pid) { return "1." + std::to_string(pid % 1000); }
std::string infoOfPid(int pid) {
    return pkgOfPid(pid) + "/proc/" + verOfPid(pid) + "/" + std::to_string(pid);
}

TEST_F(CrossProcess, ManyThreadsEveryHintOnceAndIntact) {
    constexpr int kThreads = 8;
    constexpr int kHintsEach = 100;
    startService({"--threads", "4"});
    zelktest::QuietLog quiet;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 1; t <= kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < kHintsEach; ++i) {
                if (perf_hint_zelk(0, infoOfPid(t * 1000 + i).c_str()) != -1) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    expectEachOnceIntact(received(), kThreads * kHintsEach, pkgOfPid, verOfPid);
}

TEST_F(CrossProcess, TwoHostProcessesEveryHintOnceAndIntact) {
    constexpr int kHintsEach = 100;
    startService({"--threads", "4"});
    std::vector<std::unique_ptr<ChildProcess>> hosts;
    std::vector<std::string> outputs;
    for (int h = 1; h <= 2; ++h) {
        std::vector<std::string> argv{ZELK_HINT_PROGRAM, "--enable", "--no-service"};
        for (int i = 0; i < kHintsEach; ++i) argv.push_back(infoOfPid(h * 10000 + i));
        outputs.push_back(zelktest::scratchFile("zelk-hint"));
        hosts.push_back(std::make_unique<ChildProcess>(argv, outputs.back()));
    }
    for (size_t h = 0; h < hosts.size(); ++h) {
        EXPECT_EQ(hosts[h]->wait(), 0);
        const std::string output = zelktest::readFile(outputs[h]);
        size_t delivered = 0;
        for (size_t at = 0; (at = output.find(") = -1\n", at)) != std::string::npos; ++at) {
            ++delivered;
        }
        EXPECT_EQ(delivered, static_cast<size_t>(kHintsEach)) << output;
    }
    expectEachOnceIntact(received(), 2 * kHintsEach, pkgOfPid, verOfPid);
}

}  // namespace
