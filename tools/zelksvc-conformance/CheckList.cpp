#include "CheckList.h"

#include "Checks.h"
#include "Robustness.h"
#include "TokenLayout.h"

namespace {

// A check that needs nothing of the settings.
template <CheckResult (*check)(ServiceLink&)>
CheckResult linkOnly(ServiceLink& link, const CheckSettings&) {
    return check(link);
}

}  // namespace

const std::vector<ConformanceCheck>& conformanceChecks() {
    static const std::vector<ConformanceCheck> kChecks{
            {"registered", "checkService finds the service", nullptr},
            {"interface-descriptor", "INTERFACE_TRANSACTION answers \"Zelksvc\"",
             linkOnly<checkInterfaceDescriptor>},
            {"set-app-info", "transaction 1 with the golden request gets OK",
             linkOnly<checkSetAppInfo>},
            {"set-app-info-edges", "empty version, pid 0xffffffff, 64 KiB package name: each OK",
             linkOnly<checkSetAppInfoEdges>},
            {"temperatures-shape", "transaction 2 replies a count N, then N floats",
             linkOnly<checkTemperaturesShape>},
            {"bad-token", "the token \"Zelksvx\" is refused", linkOnly<checkBadToken>},
            {"token-layout", "the other Android version's token layout is refused",
             linkOnly<checkTokenLayout>},
            {"unknown-code", "codes 3 and 16777215 get UNKNOWN_TRANSACTION",
             linkOnly<checkUnknownCode>},
            {"load", "threads x hints golden transactions 1, each OK",
             [](ServiceLink& link, const CheckSettings& settings) {
                 return checkLoad(link, settings.threads, settings.hints);
             }},
            {"robustness", "hostile requests; the golden transaction 1 still gets OK after each",
             [](ServiceLink& link, const CheckSettings& settings) {
                 return checkRobustness(link, settings.name);
             }},
    };
    return kChecks;
}
