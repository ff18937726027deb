// The services the benchmarks on the real driver start: zelksvc-service processes, each
// registered under its own name with vndservicemanager.

#ifndef ZELK_BENCH_BINDER_BENCH_SERVICES_H
#define ZELK_BENCH_BINDER_BENCH_SERVICES_H

#include <binder/IBinder.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace zelkbench {

// The temperature counts the benchmarks fetch, and the name of the service serving each.
extern const std::vector<int> kTemperatureCounts;
std::string temperatureService(int count);

// checkService for `name`: its binder, or null.
android::sp<android::IBinder> lookUp(const std::string& name);

// Starts zelksvc-service --quiet --name `name` with `args`, and waits until `name` is
// registered. Exits the program when it does not register.
std::unique_ptr<zelktest::ChildProcess> startService(const std::string& name,
                                                     std::vector<std::string> args);

// "zelksvc" with `threads` binder threads, then one single-threaded service per temperature
// count.
std::vector<std::unique_ptr<zelktest::ChildProcess>> startAllServices(int threads);

}  // namespace zelkbench

#endif  // ZELK_BENCH_BINDER_BENCH_SERVICES_H
