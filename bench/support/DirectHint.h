// The baseline of a delivered hint: the platform work perf_hint_zelk does for one hint, done
// directly with inputs prepared ahead: the three log lines (unless left out), checkService and
// getService for "zelksvc", and a request parcel with the same four items and its transaction.

#ifndef ZELK_BENCH_DIRECT_HINT_H
#define ZELK_BENCH_DIRECT_HINT_H

#include <binder/IBinder.h>
#include <binder/IServiceManager.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include <vector>

namespace zelkbench {

// The package-info string of every delivered hint, and its fields.
inline constexpr char kHintInfo[] = "com.example.music/com.example.music:player/4.2.1/31337";
inline constexpr char kHintPackage[] = "com.example.music";
inline constexpr char kHintProcess[] = "com.example.music:player";
inline constexpr char kHintVersion[] = "4.2.1";
inline constexpr int kHintPid = 31337;

// The library's log tag.
inline constexpr char kClientTag[] = "zelksvc-client";

class DirectHint {
  public:
    // `logLines`: whether deliver() writes the hint's three log lines too.
    explicit DirectHint(bool logLines = true);
    // One hint's platform work. False when the service was not found or the transaction failed.
    bool deliver() const;
    // The three lines a delivered hint logs.
    void logLines() const;

  private:
    const bool mLogLines;
    const android::sp<android::IServiceManager> mServiceManager;
    const android::String16 mServiceName;
    const android::String8 mPackage;
    const android::String8 mProcess;
    const android::String8 mVersion;
};

// The bare transaction of setAppInfo(kHintPid, package, version) on `binder`: the same parcel
// the proxy writes. False when the transaction failed.
bool directSetAppInfo(const android::sp<android::IBinder>& binder, const android::String8& package,
                      const android::String8& version);

// The bare transaction of getTemperatureValues on `binder`, then the count and one copy of the
// values out of the reply.
std::vector<float> directTemperatures(const android::sp<android::IBinder>& binder);

}  // namespace zelkbench

#endif  // ZELK_BENCH_DIRECT_HINT_H
