// What the cross-process tests share: zelksvc-service as a child process with its synced record of the
// hints it received, and the registry's view of the "zelksvc" name on the shape's node
// (BinderShape.h).

#ifndef ZELK_TESTS_BINDER_SERVICE_FIXTURE_H
#define ZELK_TESTS_BINDER_SERVICE_FIXTURE_H

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <binder/IServiceManager.h>
#include <cutils/properties.h>
#include <utils/String16.h>

#include "BinderShape.h"
#include "ChildProcess.h"
#include "IZelksvc.h"

namespace zelktest {

// One setAppInfo the service recorded.
struct Received {
    int pid;
    std::string pkg_name;
    std::string ver;
    std::string bytes;  // the request as hex, as it crossed the driver
};

// The record's lines: "pid=N pkg_name=P ver=V bytes=HEX".
inline std::vector<Received> parseRecord(const std::string& text) {
    std::vector<Received> received;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::map<std::string, std::string> values;
        std::string field;
        while (fields >> field) {
            const size_t equals = field.find('=');
            if (equals != std::string::npos) values[field.substr(0, equals)] = field.substr(equals + 1);
        }
        received.push_back({atoi(values["pid"].c_str()), values["pkg_name"], values["ver"],
                            values["bytes"]});
    }
    return received;
}

inline bool serviceRegistered(const char* name = kZelkServiceName) {
    return android::defaultServiceManager()->checkService(android::String16(name)) != nullptr;
}

// Polls the registry until the name is there (or gone); false when it did not happen in time.
inline bool waitForRegistration(bool registered,
                                std::chrono::milliseconds bound = std::chrono::milliseconds(5000),
                                const char* name = kZelkServiceName) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (serviceRegistered(name) != registered) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The value at fraction `q` (0..1) of the sorted samples.
inline double percentile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5)];
}

// Switch on, no "zelksvc" left over from an earlier test; the service this test starts is
// SIGKILLed at the end and its name waited out.
class ServiceFixture : public testing::Test {
  protected:
    void SetUp() override {
        ZELK_REQUIRE_BINDER_DEVICE(kBinderDevice);
        // A read-only property takes one value per process, as on a device (Android 14's store
        // refuses a second write): the first test sets it, the others find it set.
        property_set("ro.vendor.zelk.enable", "true");
        char value[PROPERTY_VALUE_MAX] = {};
        property_get("ro.vendor.zelk.enable", value, "");
        ASSERT_STREQ(value, "true");
        ASSERT_TRUE(waitForRegistration(false)) << "a zelksvc from an earlier test is still up";
    }

    void TearDown() override {
        if (service) stopService();
    }

    // The service records every hint it receives, unless `recorded` is false (long runs).
    void startService(std::vector<std::string> extra = {}, bool recorded = true) {
        std::vector<std::string> argv{ZELK_SERVICE_PROGRAM};
        if (recorded) argv.insert(argv.end(), {"--record", record});
        argv.insert(argv.end(), extra.begin(), extra.end());
        startProgram(argv);
    }

    // Another program that registers "zelksvc", in place of zelksvc-service.
    void startProgram(const std::vector<std::string>& argv) {
        service = std::make_unique<ChildProcess>(argv, serviceOutput, Domain::kService);
        ASSERT_TRUE(service->started());
        ASSERT_TRUE(waitForRegistration(true)) << readFile(serviceOutput);
    }

    // SIGKILL, then the registry drops the name once the driver reports the death.
    void stopService() {
        service->kill(SIGKILL);
        service.reset();
        EXPECT_TRUE(waitForRegistration(false)) << "the registry kept a dead service's name";
    }

    std::vector<Received> received() const { return parseRecord(readFile(record)); }

    const std::string record = scratchFile("zelksvc-record");
    const std::string serviceOutput = scratchFile("zelksvc-output");
    std::unique_ptr<ChildProcess> service;
};

}  // namespace zelktest

#endif  // ZELK_TESTS_BINDER_SERVICE_FIXTURE_H
