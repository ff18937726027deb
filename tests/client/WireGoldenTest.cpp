// The bytes the proxy writes and reads, and the reply a service writes, with Android 10's own
// Parcel in process, against the golden records that the bytes across the driver are held to.

#include <vector>

#include <gtest/gtest.h>

#include <binder/Parcel.h>
#include <utils/String8.h>

#include "FakeZelkService.h"
#include "IZelksvc.h"
#include "LogCapture.h"
#include "WireGolden.h"

namespace {

using android::sp;
using android::String8;
using zelktest::FakeZelkService;
using zelktest::floatBits;
using zelktest::goldenBytes;
using zelktest::GoldenAppInfo;

class WireGolden : public testing::Test {
  protected:
    sp<FakeZelkService> service = new FakeZelkService();
    sp<IZelksvc> proxy = IZelksvc::asInterface(service);
    zelktest::QuietLog quiet;
};

TEST_F(WireGolden, SetAppInfoRequests) {
    for (const GoldenAppInfo& call : zelktest::kGoldenAppInfos) {
        SCOPED_TRACE(call.record);
        proxy->setAppInfo(call.pid, String8(call.pkg_name), String8(call.ver));
        EXPECT_EQ(service->lastRequest(IZelksvc::SET_APP_INFO), goldenBytes(call.record));
    }
}

TEST_F(WireGolden, TemperatureRequest) {
    proxy->getTemperatureValues();
    EXPECT_EQ(service->lastRequest(IZelksvc::GET_TEMPERATURE_VALUES),
              goldenBytes(zelktest::kGoldenTemperatureRequest));
}

TEST_F(WireGolden, TemperatureReplyIsDecodedBitForBit) {
    service->setRawTemperatureReply(goldenBytes(zelktest::kGoldenTemperatureReply));
    EXPECT_EQ(floatBits(proxy->getTemperatureValues()),
              floatBits(zelktest::goldenTemperatures()));
}

TEST_F(WireGolden, ServiceWritesTheGoldenReply) {
    const std::vector<float> values = zelktest::goldenTemperatures();
    android::Parcel reply;
    reply.writeInt32(static_cast<int32_t>(values.size()));
    for (float value : values) reply.writeFloat(value);
    EXPECT_EQ(zelktest::parcelBytes(reply), goldenBytes(zelktest::kGoldenTemperatureReply));
}

}  // namespace
