// Android 10's own Parcel against the golden records: the proxy's requests as it writes them,
// and a reply as a service writes it. The proxy talks to a binder in this process, so the bytes
// are the Parcel's own, before any driver sees them. Needs a binder driver: writing an interface
// token asks the process's IPCThreadState for its strict-mode policy.

#include <unistd.h>

#include <vector>

#include <gtest/gtest.h>

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <utils/String8.h>

#include "IZelksvc.h"
#include "LogCapture.h"
#include "WireGolden.h"

namespace {

using android::Parcel;
using android::sp;
using android::status_t;

std::vector<uint8_t> bytesOf(const Parcel& parcel) {
    return std::vector<uint8_t>(parcel.data(), parcel.data() + parcel.dataSize());
}

// Keeps the last request of each transaction and answers transaction 2 with `reply`.
class RecordingBinder : public android::BBinder {
  public:
    std::vector<uint8_t> lastRequest;
    std::vector<uint8_t> reply;

  protected:
    status_t onTransact(uint32_t, const Parcel& data, Parcel* out, uint32_t) override {
        lastRequest = bytesOf(data);
        if (!reply.empty()) out->setData(reply.data(), reply.size());
        return android::NO_ERROR;
    }
};

class RealParcelGolden : public testing::Test {
  protected:
    void SetUp() override {
        if (access("/dev/vndbinder", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "no /dev/vndbinder: the suite runs in the binder VM";
        }
        binder = new RecordingBinder();
        proxy = IZelksvc::asInterface(binder);
        ASSERT_NE(proxy, nullptr);
    }

    sp<RecordingBinder> binder;
    sp<IZelksvc> proxy;
    zelktest::QuietLog quiet;
};

TEST_F(RealParcelGolden, SetAppInfoRequests) {
    for (const zelktest::GoldenAppInfo& call : zelktest::kGoldenAppInfos) {
        SCOPED_TRACE(call.record);
        proxy->setAppInfo(call.pid, android::String8(call.pkg_name), android::String8(call.ver));
        EXPECT_EQ(binder->lastRequest, zelktest::goldenBytes(call.record));
    }
}

TEST_F(RealParcelGolden, TemperatureRequestAndReply) {
    binder->reply = zelktest::goldenBytes(zelktest::kGoldenTemperatureReply);
    EXPECT_EQ(zelktest::floatBits(proxy->getTemperatureValues()),
              zelktest::floatBits(zelktest::goldenTemperatures()));
    EXPECT_EQ(binder->lastRequest, zelktest::goldenBytes(zelktest::kGoldenTemperatureRequest));
}

TEST_F(RealParcelGolden, ServiceWritesTheGoldenReply) {
    const std::vector<float> values = zelktest::goldenTemperatures();
    Parcel reply;
    reply.writeInt32(static_cast<int32_t>(values.size()));
    for (float value : values) reply.writeFloat(value);
    EXPECT_EQ(bytesOf(reply), zelktest::goldenBytes(zelktest::kGoldenTemperatureReply));
}

}  // namespace
