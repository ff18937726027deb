#include "CheckList.h"

#include "Checks.h"
#include "Robustness.h"
#include "TokenLayout.h"

const std::vector<ConformanceCheck>& conformanceChecks() {
    static const std::vector<ConformanceCheck> kChecks{
            {"registered", "checkService finds the service", nullptr},
            {"interface-descriptor", "INTERFACE_TRANSACTION answers \"Zelksvc\"",
             [](ServiceLink& link, const CheckSettings&) { return checkInterfaceDescriptor(link); }},
            {"set-app-info", "transaction 1 with the golden request gets OK",
             [](ServiceLink& link, const CheckSettings&) { return checkSetAppInfo(link); }},
            {"set-app-info-edges", "empty version, pid 0xffffffff, 64 KiB package name: each OK",
             [](ServiceLink& link, const CheckSettings&) { return checkSetAppInfoEdges(link); }},
            {"temperatures-shape", "transaction 2 replies a count N, then N floats",
             [](ServiceLink& link, const CheckSettings&) { return checkTemperaturesShape(link); }},
            {"bad-token", "the token \"Zelksvx\" is refused",
             [](ServiceLink& link, const CheckSettings&) { return checkBadToken(link); }},
            {"token-layout", "the other Android version's token layout is refused",
             [](ServiceLink& link, const CheckSettings&) { return checkTokenLayout(link); }},
            {"unknown-code", "codes 3 and 16777215 get UNKNOWN_TRANSACTION",
             [](ServiceLink& link, const CheckSettings&) { return checkUnknownCode(link); }},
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
