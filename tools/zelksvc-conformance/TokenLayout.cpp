#include "TokenLayout.h"

#include <string.h>

#include <string>
#include <vector>

#include <binder/Parcel.h>
#include <utils/String16.h>

#include "IZelksvc.h"
#include "WireGolden.h"

namespace {

// 'SYST', the header word of a system build's libbinder.
constexpr int32_t kSystemHeader = 0x53595354;

}  // namespace

CheckResult checkTokenLayout(ServiceLink& link) {
    const int version = zelktest::kBuildAndroidVersion;
    const Bytes own = zelktest::goldenBytes(zelktest::kGoldenTemperatureRequest, version);
    android::Parcel probe;
    probe.writeInterfaceToken(IZelksvc::descriptor);
    if (bytesOf(probe) != own) {
        return {false, "this checker was built for Android " + std::to_string(version) +
                               ", but its libbinder writes another interface token; rebuild it "
                               "against the device's platform"};
    }

    const Bytes golden = zelktest::goldenBytes(kGoldenCall.record, version);
    const int other = zelktest::otherAndroidVersion(version);
    struct Case {
        std::string name;
        Bytes request;
    };
    std::vector<Case> cases{
            {goldenCallText() + " in Android " + std::to_string(other) + "'s token layout",
             zelktest::goldenBytes(kGoldenCall.record, other)}};
    if (version >= 11) {
        Bytes system = golden;
        memcpy(system.data() + zelktest::tokenDescriptorAt(version) - 4, &kSystemHeader,
               sizeof(kSystemHeader));
        cases.push_back({goldenCallText() + " with the header word 'SYST'", system});
    }
    std::vector<RefusalCase> got;
    got.reserve(cases.size());
    for (const Case& c : cases) {
        got.push_back({c.name, link.send(IZelksvc::SET_APP_INFO, c.request)});
    }
    const std::string platform = "Android " + std::to_string(version) + "'s token";
    return judgeRefusals(got, platform + "; refused",
                         "a request in a token layout other than " + platform,
                         "as data.enforceInterface() refuses it; a service that reads the token "
                         "by offset accepts it");
}
