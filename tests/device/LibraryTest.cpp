// libzelksvc.so on a device, met as a host meets it: loaded by name with dlopen, its entry points
// found with dlsym, talking to the device's own service manager and "zelksvc" service. The switch
// ro.vendor.zelk.enable is read-only on a device, so each case reads it and expects what the
// library does with it. Nothing on the device changes beyond what a hint does: the service hears
// of one made-up application start.

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>  // Android 10's binder headers use it without including it
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <cutils/properties.h>
#include <gtest/gtest.h>
#include <log/log_read.h>

#include "IZelksvc.h"

namespace {

constexpr char kLibrary[] = "libzelksvc.so";
constexpr char kClientTag[] = "zelksvc-client";
// "package/process/version/pid", as a host passes an activity start.
constexpr char kHintInfo[] = "com.example.zelktest/com.example.zelktest/1.0/4242";

using HintFunction = int (*)(intptr_t, const char*);
using CheckAliveFunction = bool (*)(android::sp<android::IServiceManager>);
using GetServiceFunction = android::sp<IZelksvc> (*)();

// The library turns on at "true" and nothing else. Read as the library reads it.
bool switchOn() {
    char value[PROPERTY_VALUE_MAX];
    property_get("ro.vendor.zelk.enable", value, "false");
    return strcmp(value, "true") == 0;
}

bool serviceRuns() {
    return android::defaultServiceManager()->checkService(android::String16(kZelkServiceName)) !=
           nullptr;
}

// The library as dlopen gives it to a host, and the symbols the cases call. Like a host, the
// test never unloads it.
class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        android::ProcessState::self()->startThreadPool();
        mHandle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(mHandle, nullptr) << "dlopen(\"" << kLibrary << "\"): " << dlerror();
        // Where the linker found it, in the report: the folder tells which section's paths did.
        Dl_info info;
        if (dladdr(dlsym(mHandle, "perf_hint_zelk"), &info) != 0 && info.dli_fname != nullptr) {
            RecordProperty("library", info.dli_fname);
        }
    }

    template <typename Function>
    Function symbol(const char* name) {
        void* address = dlsym(mHandle, name);
        EXPECT_NE(address, nullptr) << "dlsym(\"" << name << "\"): " << dlerror();
        return reinterpret_cast<Function>(address);
    }

    void* mHandle = nullptr;
};

TEST_F(LibraryTest, HintAnswersAsTheSwitchAndServiceSay) {
    const auto hint = symbol<HintFunction>("perf_hint_zelk");
    ASSERT_NE(hint, nullptr);
    // -1: the switch is off, or the hint reached the service; 0: skipped (no service).
    const int expected = !switchOn() || serviceRuns() ? -1 : 0;
    EXPECT_EQ(hint(0, kHintInfo), expected)
            << "switch " << (switchOn() ? "on" : "off") << ", service "
            << (serviceRuns() ? "registered" : "not registered");
}

// The values as the service sends them: transaction 2's reply read by hand, a count N then N
// floats; nothing when the transaction fails.
std::optional<std::vector<float>> rawTemperatures(const android::sp<IZelksvc>& service) {
    android::Parcel request;
    android::Parcel reply;
    request.writeInterfaceToken(service->getInterfaceDescriptor());
    const android::sp<android::IBinder> binder = android::IInterface::asBinder(service);
    if (binder->transact(IZelksvc::GET_TEMPERATURE_VALUES, request, &reply) != android::OK) {
        return std::nullopt;
    }
    // A count beyond the floats the reply holds is cut to those, which the proxy must then match.
    const size_t count = static_cast<size_t>(std::max(reply.readInt32(), 0));
    std::vector<float> values(std::min(count, reply.dataAvail() / sizeof(float)));
    for (float& value : values) value = reply.readFloat();
    return values;
}

TEST_F(LibraryTest, TemperaturesAnswerAsTheServiceSends) {
    if (!serviceRuns()) GTEST_SKIP() << kZelkServiceName << " is not registered";
    const auto getService = symbol<GetServiceFunction>("_Z11getZelkServv");
    ASSERT_NE(getService, nullptr);
    const android::sp<IZelksvc> service = getService();
    ASSERT_NE(service, nullptr);
    const std::optional<std::vector<float>> sent = rawTemperatures(service);
    ASSERT_TRUE(sent.has_value()) << "transaction 2 failed";
    EXPECT_EQ(service->getTemperatureValues(), *sent);
}

TEST_F(LibraryTest, CheckSvcAliveAgreesWithTheManager) {
    const auto checkAlive =
            symbol<CheckAliveFunction>("_Z13checkSvcAliveN7android2spINS_15IServiceManagerEEE");
    ASSERT_NE(checkAlive, nullptr);
    const android::sp<android::IServiceManager> manager = android::defaultServiceManager();
    EXPECT_EQ(checkAlive(manager), serviceRuns());
    EXPECT_FALSE(checkAlive(nullptr));
}

// One line of the main log buffer: its tag and message.
struct LogLine {
    std::string tag;
    std::string message;
};

// This process's lines of the main buffer as logd holds them now, read as logcat reads them.
std::vector<LogLine> ownLogLines() {
    std::vector<LogLine> lines;
    logger_list* list = android_logger_list_open(
            LOG_ID_MAIN, ANDROID_LOG_RDONLY | ANDROID_LOG_NONBLOCK, 0, getpid());
    if (list == nullptr) return lines;
    log_msg message;
    while (android_logger_list_read(list, &message) > 0) {
        // The payload: a priority byte, the tag, then the message, each NUL-terminated.
        const char* payload = message.msg();
        const size_t size = message.entry.len;
        if (payload == nullptr || size < 2) continue;
        const std::string body(payload + 1, size - 1);
        const size_t end = body.find('\0');
        if (end == std::string::npos) continue;
        lines.push_back(
                {body.substr(0, end), body.substr(end + 1, body.find('\0', end + 1) - end - 1)});
    }
    android_logger_list_free(list);
    return lines;
}

// Whether a line of this process with the client's tag starts with `prefix`, waiting a few
// seconds at most: logd takes lines from its socket asynchronously.
bool clientLineAppears(const std::string& prefix) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        for (const LogLine& line : ownLogLines()) {
            if (line.tag == kClientTag && line.message.rfind(prefix, 0) == 0) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

TEST_F(LibraryTest, HintLinesReachTheDeviceLog) {
    const auto hint = symbol<HintFunction>("perf_hint_zelk");
    ASSERT_NE(hint, nullptr);
    hint(0, kHintInfo);
    // The entry line comes with every hint; the hint's own line only when it is sent.
    std::vector<std::string> expected = {"inside perf_hint_zelk"};
    if (switchOn() && serviceRuns()) {
        expected.push_back(
                "'activity start' pid:4242, pkg_name:com.example.zelktest, "
                "proc_name:com.example.zelktest, ver:1.0");
    }
    for (const std::string& line : expected) {
        EXPECT_TRUE(clientLineAppears(line))
                << "no \"" << line << "\" line with tag " << kClientTag << " from pid " << getpid()
                << " in logd's main buffer";
    }
}

}  // namespace
