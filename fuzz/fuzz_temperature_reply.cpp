// getTemperatureValues with any reply: the input is the raw reply a fake service sends for
// transaction 2. The proxy must never return more values than the reply holds ((size - 4) / 4),
// must return min(count, held) of them for a non-negative count and none for a negative one, and
// each value must be the reply's bytes unchanged.

#include <binder/IInterface.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "FakeZelkService.h"
#include "FuzzCheck.h"
#include "IZelksvc.h"
#include "LogCapture.h"

namespace {

android::sp<zelktest::FakeZelkService> gService;
android::sp<IZelksvc> gProxy;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const zelktest::QuietLog quiet;
    gService = new zelktest::FakeZelkService();
    gProxy = IZelksvc::asInterface(gService);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gService->setRawTemperatureReply(std::vector<uint8_t>(data, data + size));
    const std::vector<float> values = gProxy->getTemperatureValues();

    const size_t held = size >= 4 ? (size - 4) / 4 : 0;
    FUZZ_CHECK(values.size() <= held);
    int32_t count = -1;
    if (size >= 4) memcpy(&count, data, sizeof(count));
    const size_t expected = count > 0 ? std::min(static_cast<size_t>(count), held) : 0;
    FUZZ_CHECK(values.size() == expected);
    for (size_t i = 0; i < values.size(); ++i) {
        FUZZ_CHECK(memcmp(&values[i], data + 4 + 4 * i, sizeof(float)) == 0);
    }
    return 0;
}
