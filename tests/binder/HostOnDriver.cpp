// binder_host_on_driver DRIVER INFO...: a host process whose libbinder opens DRIVER
// (ProcessState::initWithDriver) instead of its default /dev/vndbinder. It turns the switch on,
// sends each hint with perf_hint_zelk and prints "hint INFO = RESULT after MS ms".
// The fault tests use it to start a host before any service manager serves DRIVER.

#include <stdio.h>

#include <chrono>

#include <binder/ProcessState.h>
#include <cutils/properties.h>

#include "IZelksvc.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s DRIVER INFO...\n", argv[0]);
        return 2;
    }
    property_set("ro.vendor.zelk.enable", "true");
    android::ProcessState::initWithDriver(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int result = perf_hint_zelk(0, argv[i]);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
        printf("hint %s = %d after %lld ms\n", argv[i], result,
               static_cast<long long>(took.count()));
        fflush(stdout);
    }
    return 0;
}
