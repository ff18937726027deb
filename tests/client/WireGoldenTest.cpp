// The bytes the proxy writes and reads, and the reply a service writes, with the platform's own
// Parcel in process, against the build's version of the golden records that the bytes across the
// driver are held to; and the other version's requests, which that Parcel refuses.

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

// A service of this version decodes its own golden requests, and refuses those in the other
// version's token layout, as enforceInterface must: Android 10 takes the header word for the
// descriptor's length, Android 14 the descriptor's length for the header word.
TEST_F(WireGolden, RequestsAreReadOnTheirOwnVersionOnly) {
    const int other = zelktest::otherAndroidVersion();
    for (const GoldenAppInfo& call : zelktest::kGoldenAppInfos) {
        SCOPED_TRACE(call.record);
        const auto sent = [&](int version) {
            const std::vector<uint8_t> bytes = goldenBytes(call.record, version);
            android::Parcel data;
            data.setData(bytes.data(), bytes.size());
            android::Parcel reply;
            return service->transact(IZelksvc::SET_APP_INFO, data, &reply, 0);
        };
        EXPECT_NE(sent(other), android::OK) << "Android " << other << "'s layout";
        EXPECT_EQ(service->received().size(), 0u);

        ASSERT_EQ(sent(zelktest::kBuildAndroidVersion), android::OK);
        ASSERT_EQ(service->received().size(), 1u);
        EXPECT_EQ(service->received()[0].pid, static_cast<int32_t>(call.pid));
        EXPECT_EQ(service->received()[0].pkg_name, call.pkg_name);
        EXPECT_EQ(service->received()[0].ver, call.ver);
        service = new FakeZelkService();
    }
}

}  // namespace
