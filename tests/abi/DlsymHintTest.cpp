// perf_hint_zelk as a host reaches it: the library loaded with dlopen, the entry point found by
// its unmangled name and called through a function pointer. Hosts pass arguments of their own
// after the two the library reads, so the call is made with several pointer types, including
// one whose extra arguments go on the stack on every target.

#include <dlfcn.h>
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <hostservicemanager/HostServiceManager.h>
#include <utils/String16.h>

#include "NoSanitizeFunction.h"
#include "RecordingZelkService.h"

namespace {

using android::sp;
using zelkabi::AppInfo;
using zelkabi::RecordingZelkService;

ZELK_NO_SANITIZE_FUNCTION int callAsDeclared(void* entry, const char* info) {
    return reinterpret_cast<int (*)(intptr_t, const char*)>(entry)(0, info);
}

ZELK_NO_SANITIZE_FUNCTION int callWithTwoInts(void* entry, const char* info) {
    return reinterpret_cast<int (*)(intptr_t, const char*, int, int)>(entry)(7, info, -1, 2);
}

ZELK_NO_SANITIZE_FUNCTION int callWithArgumentsOnTheStack(void* entry, const char* info) {
    using Fn = int (*)(intptr_t, const char*, int, int, int, int, int, int, int, int, double);
    return reinterpret_cast<Fn>(entry)(-1, info, 1, 2, 3, 4, 5, 6, 7, 8, 9.5);
}

struct HintCall {
    const char* name;
    int (*call)(void* entry, const char* info);
    const char* info;
    AppInfo delivered;
};

void PrintTo(const HintCall& c, std::ostream* os) { *os << c.name; }

class DlsymHint : public testing::TestWithParam<HintCall> {
  protected:
    static void SetUpTestSuite() {
        service = new RecordingZelkService();
        android::host::installServiceManager()->addService(android::String16("zelksvc"), service);
        library = dlopen("libzelksvc.so", RTLD_NOW | RTLD_LOCAL);
    }

    static sp<RecordingZelkService> service;
    static void* library;
};

sp<RecordingZelkService> DlsymHint::service;
void* DlsymHint::library = nullptr;

// The switch is on: the test's environment seeds ro.vendor.zelk.enable=true.
TEST_P(DlsymHint, DeliversTheHint) {
    ASSERT_NE(library, nullptr) << dlerror();
    void* entry = dlsym(library, "perf_hint_zelk");
    ASSERT_NE(entry, nullptr) << dlerror();

    const HintCall& c = GetParam();
    const size_t before = service->received().size();
    EXPECT_EQ(c.call(entry, c.info), -1);
    const std::vector<AppInfo> received = service->received();
    ASSERT_EQ(received.size(), before + 1);
    EXPECT_EQ(received.back(), c.delivered);
}

INSTANTIATE_TEST_SUITE_P(
        Signatures, DlsymHint,
        testing::Values(HintCall{"AsDeclared", callAsDeclared, "com.host.a/com.host.a:ui/1.0/101",
                                 {101, "com.host.a", "1.0"}},
                        HintCall{"WithTwoInts", callWithTwoInts, "com.host.b/proc/2.0/202",
                                 {202, "com.host.b", "2.0"}},
                        HintCall{"WithArgumentsOnTheStack", callWithArgumentsOnTheStack,
                                 "com.host.c/proc/3.0/303", {303, "com.host.c", "3.0"}}),
        [](const testing::TestParamInfo<HintCall>& info) { return info.param.name; });

}  // namespace
