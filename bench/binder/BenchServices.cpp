/*
 * Launches the zelksvc service processes and looks them up by name. Startup is sequential: each
 * process is spawned and its name polled until registered, before the next begins. The temperature
 * counts drive both names and service arguments, so a name built from the same count reaches the
 * process started for that many values.
 */
#include "BenchServices.h"

#include <binder/IServiceManager.h>
#include <stdio.h>
#include <stdlib.h>
#include <utils/String16.h>

#include <chrono>
#include <thread>

#include "IZelksvc.h"

namespace zelkbench {

const std::vector<int> kTemperatureCounts{16, 1024, 65536};

std::string temperatureService(int count) {
    return "zelksvc.t" + std::to_string(count);
}

android::sp<android::IBinder> lookUp(const std::string& name) {
    return android::defaultServiceManager()->checkService(android::String16(name.c_str()));
}

std::unique_ptr<zelktest::ChildProcess> startService(const std::string& name,
                                                     std::vector<std::string> args) {
    args.insert(args.begin(), {ZELK_SERVICE_PROGRAM, "--quiet", "--name", name});
    auto service =
            std::make_unique<zelktest::ChildProcess>(args, "/dev/null", zelktest::Domain::kService);
    // Up to 500 polls 10 ms apart allow about five seconds for registration; the check after the
    // loop also covers a name that appeared during the last sleep.
    for (int i = 0; i < 500 && lookUp(name) == nullptr; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (lookUp(name) == nullptr) {
        fprintf(stderr, "%s did not register\n", name.c_str());
        exit(1);
    }
    return service;
}

std::vector<std::unique_ptr<zelktest::ChildProcess>> startAllServices(int threads) {
    std::vector<std::unique_ptr<zelktest::ChildProcess>> services;
    services.push_back(startService(kZelkServiceName, {"--threads", std::to_string(threads)}));
    for (int count : kTemperatureCounts) {
        services.push_back(startService(temperatureService(count),
                                        {"--threads", "1", "--temperature-count",
                                         std::to_string(count)}));
    }
    return services;
}

}  // namespace zelkbench
