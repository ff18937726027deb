// The protocol's golden bytes (tests/golden/wire-golden.txt, compiled in) and the calls that
// produce them. The same records check Android 10's Parcel in process and the bytes that cross
// the driver, and zelksvc-conformance sends them to a live service.

#ifndef ZELK_TESTS_WIRE_GOLDEN_H
#define ZELK_TESTS_WIRE_GOLDEN_H

#include <stdint.h>

#include <string>
#include <vector>

namespace zelktest {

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

// The bytes of one record of the golden file. Aborts with a message when the record is missing
// or malformed: a caller cannot go on without it, and the tests that read every record catch it
// first.
std::vector<uint8_t> goldenBytes(const std::string& record);

}  // namespace zelktest

#endif  // ZELK_TESTS_WIRE_GOLDEN_H
