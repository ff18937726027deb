// Helpers shared by the reliability tests: a switch that is on before the first hint, a barrier
// that releases threads together, load sizes from the environment, and reference counts of a
// binder object.

#ifndef ZELK_TESTS_RELIABILITY_SUPPORT_H
#define ZELK_TESTS_RELIABILITY_SUPPORT_H

#include <stddef.h>
#include <stdint.h>
#include <utils/RefBase.h>

#include <condition_variable>
#include <mutex>
#include <ostream>

namespace zelktest {

// Sets ro.vendor.zelk.enable to "true". Only effective before the process's first hint, which
// reads the switch once.
void turnSwitchOn();

// Releases a fixed number of threads together: each calls arriveAndWait(), and the last to
// arrive lets them all go.
class StartBarrier {
  public:
    explicit StartBarrier(size_t threads) : mWaiting(threads) {}
    void arriveAndWait();

  private:
    std::mutex mMutex;
    std::condition_variable mReleased;
    size_t mWaiting;
};

// The positive integer in environment variable `name`, or `fallback` when it is unset or not a
// positive integer.
size_t loadFromEnvironment(const char* name, size_t fallback);

// Strong and weak reference counts of a RefBase object, to compare before and after.
struct RefCounts {
    int32_t strong;
    int32_t weak;
    bool operator==(const RefCounts& other) const {
        return strong == other.strong && weak == other.weak;
    }
};
RefCounts refCounts(const android::RefBase& object);

inline void PrintTo(const RefCounts& counts, std::ostream* os) {
    *os << "{strong " << counts.strong << ", weak " << counts.weak << "}";
}

}  // namespace zelktest

#endif  // ZELK_TESTS_RELIABILITY_SUPPORT_H
