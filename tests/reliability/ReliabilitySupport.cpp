#include "ReliabilitySupport.h"

#include <cutils/properties.h>
#include <errno.h>
#include <stdlib.h>

namespace zelktest {

void turnSwitchOn() {
    property_set("ro.vendor.zelk.enable", "true");
}

void StartBarrier::arriveAndWait() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (mWaiting > 0 && --mWaiting == 0) {
        mReleased.notify_all();
        return;
    }
    mReleased.wait(lock, [this] { return mWaiting == 0; });
}

size_t loadFromEnvironment(const char* name, size_t fallback) {
    const char* text = getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value == 0 || text[0] == '-') return fallback;
    return static_cast<size_t>(value);
}

RefCounts refCounts(const android::RefBase& object) {
    return RefCounts{object.getStrongCount(), object.getWeakRefs()->getWeakCount()};
}

}  // namespace zelktest
