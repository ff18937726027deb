// An in-process "zelksvc" service for the benchmarks. Its own bookkeeping takes no lock (relaxed
// atomics), so that threads delivering hints at once contend only where the platform makes them.

#ifndef ZELK_BENCH_BENCH_ZELK_SERVICE_H
#define ZELK_BENCH_BENCH_ZELK_SERVICE_H

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <vector>

namespace zelkbench {

class BenchZelkService : public android::BBinder {
  public:
    // Transaction 2 then answers `count` values. The reply is built here, once, so that serving
    // it costs one copy. Call it only while no transaction is in flight.
    void setTemperatureCount(size_t count);

    // Requests of transaction 1 that carried the interface token and a pid.
    uint64_t deliveredCount() const { return mDelivered.load(std::memory_order_relaxed); }
    // Requests that did not.
    uint64_t rejectedCount() const { return mRejected.load(std::memory_order_relaxed); }

  protected:
    android::status_t onTransact(uint32_t code, const android::Parcel& data, android::Parcel* reply,
                                 uint32_t flags) override;

  private:
    std::atomic<uint64_t> mDelivered{0};
    std::atomic<uint64_t> mRejected{0};
    std::vector<uint8_t> mTemperatureReply = std::vector<uint8_t>(sizeof(int32_t), 0);
};

// The benchmark process's service: on first use, the log lines are dropped from then on (liblog
// still formats them), glibc's heap thresholds are fixed, and a new BenchZelkService is
// registered as "zelksvc" with the process's registry.
android::sp<BenchZelkService> benchService();

}  // namespace zelkbench

#endif  // ZELK_BENCH_BENCH_ZELK_SERVICE_H
