// No growth across processes: many hints from a host process to zelksvc-service on the real
// driver, and the resident memory of both at the start and at the end. A reference, a parcel or
// a binder handle kept per hint, in the library or in the platform under it, shows as growth.
//
// ZELK_BINDER_GROWTH_HINTS sets the number of hints (default 100,000; 20,000 on 32-bit Arm, whose
// emulated guest is about twice as slow).

#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "IZelksvc.h"
#include "LogCapture.h"
#include "ServiceFixture.h"

namespace {

// Resident set of a process, in KiB (VmRSS of /proc/PID/status); -1 when unreadable.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

#ifndef ZELK_GROWTH_DEFAULT_HINTS
#define ZELK_GROWTH_DEFAULT_HINTS 100000
#endif

size_t hintCount() {
    const char* text = getenv("ZELK_BINDER_GROWTH_HINTS");
    return text != nullptr && *text != '\0' ? strtoul(text, nullptr, 10)
                                               : ZELK_GROWTH_DEFAULT_HINTS;
}

class Growth : public zelktest::ServiceFixture {
  protected:
    // Sends `count` hints from 8 threads; returns how many were not delivered.
    static size_t sendHints(size_t count) {
        constexpr size_t kThreads = 8;
        std::atomic<size_t> next{0};
        std::atomic<size_t> failed{0};
        std::vector<std::thread> threads;
        for (size_t t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (size_t i = next++; i < count; i = next++) {
                    const std::string info =
                            "com.example.app/proc/1." + std::to_string(i % 1000) + "/" +
                            std::to_string(i);
                    if (perf_hint_zelk(0, info.c_str()) != -1) ++failed;
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        return failed;
    }
};

TEST_F(Growth, ManyHintsLeaveHostAndServiceFlat) {
    // The first hints grow the heaps (one malloc arena per thread), the binder thread pools and
    // the driver's mappings to their working size; after that the line must stay flat. The
    // hints run in two halves, and the second half may not add more than allocator drift: a
    // leak of one small object per hint is several hundred KiB there.
    constexpr size_t kWarmUp = 2000;
    constexpr long kBoundKiB = 256;
    const size_t half = hintCount() / 2;
    zelktest::QuietLog quiet;
    startService({"--threads", "4", "--quiet"}, /*recorded=*/false);

    ASSERT_EQ(sendHints(kWarmUp), 0u);
    const long host0 = residentKiB(getpid());
    const long service0 = residentKiB(service->pid());
    ASSERT_EQ(sendHints(half), 0u);
    const long host1 = residentKiB(getpid());
    const long service1 = residentKiB(service->pid());
    ASSERT_EQ(sendHints(half), 0u);
    const long host2 = residentKiB(getpid());
    const long service2 = residentKiB(service->pid());

    printf("%zu hints after %zu: host RSS %ld, %ld, %ld KiB; service RSS %ld, %ld, %ld KiB "
           "(after the warm-up, half of them, all)\n",
           2 * half, kWarmUp, host0, host1, host2, service0, service1, service2);
    ASSERT_GT(host0, 0);
    ASSERT_GT(service0, 0);
    EXPECT_LE(host2 - host1, kBoundKiB);
    EXPECT_LE(service2 - service1, kBoundKiB);
}

}  // namespace
