// The protocol's golden bytes (tests/golden/wire-golden.txt, compiled in) and the calls that
// produce them, per Android version. The same records check the platform's Parcel in process and
// the bytes that cross the driver, and zelksvc-conformance sends them to a live service.

#ifndef ZELK_TESTS_WIRE_GOLDEN_H
#define ZELK_TESTS_WIRE_GOLDEN_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// The Android version whose platform the build links (the build sets it; 10 by default).
#ifndef ZELK_ANDROID_VERSION
#define ZELK_ANDROID_VERSION 10
#endif

namespace zelktest {

// The versions the golden file has records for, and the build's own.
inline constexpr int kGoldenAndroidVersions[] = {10, 14};
inline constexpr int kBuildAndroidVersion = ZELK_ANDROID_VERSION;

// The version of kGoldenAndroidVersions that is not `version`: its requests carry the other
// interface-token layout.
int otherAndroidVersion(int version = kBuildAndroidVersion);

// Where the interface token's String16 (its length word) starts in a request of `version`: after
// the strict-mode word and the work source, and from Android 11 on the header word.
size_t tokenDescriptorAt(int version = kBuildAndroidVersion);

// A setAppInfo call and the record holding the request it must write.
struct GoldenAppInfo {
    const char* record;
    unsigned int pid;
    const char* pkg_name;
    const char* ver;
};

inline constexpr GoldenAppInfo kGoldenAppInfos[] = {
        {"set_app_info.request", 77, "appone", "2.1"},
        {"set_app_info.high_pid_empty_version.request", 0xffffffffu, "com.example.app", ""},
};

inline constexpr char kGoldenTemperatureRequest[] = "get_temperature_values.request";
inline constexpr char kGoldenTemperatureReply[] = "get_temperature_values.reply";

// The values of kGoldenTemperatureReply: 36.5, -0.0, the smallest denormal, FLT_MAX, -273.15.
std::vector<float> goldenTemperatures();

// The bit patterns of `values`, so that -0.0 and denormals compare exactly.
std::vector<uint32_t> floatBits(const std::vector<float>& values);

// The bytes of one record of the golden file as Android `version` lays it out: the record
// "android<version>.<record>", or "<record>" where the layout is the same on every version.
// Aborts with a message when the record is missing, malformed, or there in both forms: a caller
// cannot go on without it, and the tests that read every record catch it first.
std::vector<uint8_t> goldenBytes(const std::string& record, int version = kBuildAndroidVersion);

}  // namespace zelktest

#endif  // ZELK_TESTS_WIRE_GOLDEN_H
