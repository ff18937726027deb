// BnZelksvc against what the library sends: its golden requests and its proxy's own calls reach
// the writer's methods with every byte they carried, the reply is the one the library reads, and
// each request the interface refuses is refused before a method is called.

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <binder/Binder.h>
#include <binder/Parcel.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "BnZelksvc.h"
#include "FakeZelkService.h"
#include "IZelksvc.h"
#include "LogCapture.h"
#include "WireGolden.h"

namespace {

using android::IBinder;
using android::Parcel;
using android::sp;
using android::status_t;
using android::String8;
using zelktest::AppInfo;
using zelktest::floatBits;
using zelktest::GoldenAppInfo;
using zelktest::goldenBytes;

// A writer's service: what it was called with, and the values it serves. In process a
// transaction runs on the caller's thread, so the test reads these as they are.
class RecordingZelksvc : public BnZelksvc {
  public:
    void setAppInfo(unsigned int pid, String8 pkg_name, String8 ver) override {
        // Every byte, an embedded NUL and what follows it too.
        calls.push_back({static_cast<int32_t>(pid), std::string(pkg_name.c_str(), pkg_name.size()),
                         std::string(ver.c_str(), ver.size())});
    }

    std::vector<float> getTemperatureValues() override {
        ++temperatureCalls;
        return served;
    }

    std::vector<AppInfo> calls;
    int temperatureCalls = 0;
    std::vector<float> served;
};

// A binder of this process that is not the service itself, so that the library's asInterface()
// gives its proxy, whose requests are passed on to the service as bytes.
class Relay : public android::BBinder {
  public:
    explicit Relay(sp<IBinder> service) : mService(std::move(service)) {}

  protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        return mService->transact(code, data, reply, flags);
    }

  private:
    const sp<IBinder> mService;
};

std::vector<uint8_t> int32Bytes(int32_t value) {
    std::vector<uint8_t> bytes(sizeof(value));
    memcpy(bytes.data(), &value, sizeof(value));
    return bytes;
}

class BnZelksvcTest : public testing::Test {
  protected:
    // Sends `bytes` as a request with `code`, as the driver hands them to the service.
    status_t send(uint32_t code, const std::vector<uint8_t>& bytes, Parcel* reply = nullptr) {
        Parcel data;
        // setData() passes its source to memcpy even for no bytes.
        if (!bytes.empty()) data.setData(bytes.data(), bytes.size());
        Parcel ignored;
        return service->transact(code, data, reply != nullptr ? reply : &ignored, 0);
    }

    sp<RecordingZelksvc> service = new RecordingZelksvc();
    // The refusals are logged; the tests read statuses.
    zelktest::QuietLog quiet;
};

TEST_F(BnZelksvcTest, GoldenRequestsReachSetAppInfoExactly) {
    for (const GoldenAppInfo& call : zelktest::kGoldenAppInfos) {
        SCOPED_TRACE(call.record);
        service = new RecordingZelksvc();
        Parcel reply;
        ASSERT_EQ(send(IZelksvc::SET_APP_INFO, goldenBytes(call.record), &reply), android::OK);
        EXPECT_EQ(reply.dataSize(), 0u) << "setAppInfo replies with no data";
        const AppInfo sent{static_cast<int32_t>(call.pid), call.pkg_name, call.ver};
        EXPECT_EQ(service->calls, std::vector<AppInfo>{sent});
    }
}

TEST_F(BnZelksvcTest, GoldenTemperatureRequestGetsTheGoldenReply) {
    service->served = zelktest::goldenTemperatures();
    Parcel reply;
    ASSERT_EQ(send(IZelksvc::GET_TEMPERATURE_VALUES,
                   goldenBytes(zelktest::kGoldenTemperatureRequest), &reply),
              android::OK);
    EXPECT_EQ(zelktest::parcelBytes(reply), goldenBytes(zelktest::kGoldenTemperatureReply));
    EXPECT_EQ(service->temperatureCalls, 1);
}

// Through the library's proxy: what it encodes, BnZelksvc decodes, the awkward strings too.
TEST_F(BnZelksvcTest, TheLibrarysCallsRoundTrip) {
    const sp<IZelksvc> proxy = IZelksvc::asInterface(new Relay(service));
    ASSERT_NE(proxy.get(), static_cast<IZelksvc*>(service.get())) << "no transaction: a local call";
    const std::vector<AppInfo> calls{
            {77, "appone", "2.1"},
            {-1, "com.example.app", ""},
            {0, "", ""},
            {INT32_MIN, std::string("a\0b", 3), std::string("\xff\x01\x7f\\\"", 5)},
            {42, std::string(64 * 1024, 'p'), "9"},
    };
    for (const AppInfo& call : calls) {
        proxy->setAppInfo(static_cast<unsigned int>(call.pid),
                          String8(call.pkg_name.data(), call.pkg_name.size()),
                          String8(call.ver.data(), call.ver.size()));
    }
    EXPECT_EQ(service->calls, calls);

    const std::vector<std::vector<float>> servings{zelktest::goldenTemperatures(), {}, {-0.0f}};
    for (const std::vector<float>& values : servings) {
        service->served = values;
        EXPECT_EQ(floatBits(proxy->getTemperatureValues()), floatBits(values));
    }
}

// The interface's own answer, which Android's service tools read, is the platform's.
TEST_F(BnZelksvcTest, InterfaceTransactionNamesTheDescriptor) {
    Parcel reply;
    ASSERT_EQ(send(IBinder::INTERFACE_TRANSACTION, {}, &reply), android::OK);
    EXPECT_EQ(String8(reply.readString16()), String8("Zelksvc"));
}

// Bytes after the last field are not the request's: the fields before them are delivered.
TEST_F(BnZelksvcTest, TrailingBytesAreIgnored) {
    const GoldenAppInfo& call = zelktest::kGoldenAppInfos[0];
    std::vector<uint8_t> bytes = goldenBytes(call.record);
    bytes.resize(bytes.size() + 16, 0xab);
    EXPECT_EQ(send(IZelksvc::SET_APP_INFO, bytes), android::OK);
    EXPECT_EQ(service->calls, (std::vector<AppInfo>{{77, "appone", "2.1"}}));
}

struct Refusal {
    std::string what;
    uint32_t code;
    std::vector<uint8_t> bytes;
    status_t status;
};

// The golden setAppInfo request with the int32 at `offset` replaced.
std::vector<uint8_t> withInt32At(size_t offset, int32_t value) {
    std::vector<uint8_t> bytes = goldenBytes(zelktest::kGoldenAppInfos[0].record);
    const std::vector<uint8_t> word = int32Bytes(value);
    std::copy(word.begin(), word.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

std::vector<uint8_t> tokenRequest(const char* descriptor) {
    Parcel data;
    data.writeInterfaceToken(android::String16(descriptor));
    return zelktest::parcelBytes(data);
}

TEST_F(BnZelksvcTest, RefusedRequestsCallNothing) {
    const std::vector<uint8_t> golden = goldenBytes(zelktest::kGoldenAppInfos[0].record);
    const size_t token = goldenBytes(zelktest::kGoldenTemperatureRequest).size();
    // After the token: the pid, "appone" (length, 7 bytes padded to 8), then "2.1".
    const size_t pkgLength = token + 4;
    const size_t verLength = pkgLength + 4 + 8;
    const int other = zelktest::otherAndroidVersion();
    std::vector<uint8_t> wrongToken = tokenRequest("Zelksvx");
    std::vector<uint8_t> wrongTokenCall = wrongToken;
    wrongTokenCall.insert(wrongTokenCall.end(), golden.begin() + static_cast<std::ptrdiff_t>(token),
                          golden.end());

    std::vector<Refusal> refusals{
            {"a wrong descriptor", IZelksvc::SET_APP_INFO, wrongTokenCall,
             android::PERMISSION_DENIED},
            {"a wrong descriptor", IZelksvc::GET_TEMPERATURE_VALUES, wrongToken,
             android::PERMISSION_DENIED},
            {"the other version's token layout", IZelksvc::SET_APP_INFO,
             goldenBytes(zelktest::kGoldenAppInfos[0].record, other), android::PERMISSION_DENIED},
            {"the other version's token layout", IZelksvc::GET_TEMPERATURE_VALUES,
             goldenBytes(zelktest::kGoldenTemperatureRequest, other), android::PERMISSION_DENIED},
            {"an empty request", IZelksvc::GET_TEMPERATURE_VALUES, {}, android::PERMISSION_DENIED},
            {"the package's length -1", IZelksvc::SET_APP_INFO, withInt32At(pkgLength, -1),
             android::BAD_VALUE},
            {"the package's length 0x7fffffff", IZelksvc::SET_APP_INFO,
             withInt32At(pkgLength, INT32_MAX), android::BAD_VALUE},
            {"the package's length past the end", IZelksvc::SET_APP_INFO,
             withInt32At(pkgLength, static_cast<int32_t>(golden.size() - pkgLength - 4 + 1)),
             android::BAD_VALUE},
            {"the version's length -2", IZelksvc::SET_APP_INFO, withInt32At(verLength, -2),
             android::BAD_VALUE},
            {"the version's length past the end", IZelksvc::SET_APP_INFO,
             withInt32At(verLength, static_cast<int32_t>(golden.size() - verLength - 4 + 1)),
             android::BAD_VALUE},
            {"an unknown code", 3, golden, android::UNKNOWN_TRANSACTION},
            {"an unknown code", IBinder::LAST_CALL_TRANSACTION, golden,
             android::UNKNOWN_TRANSACTION},
    };
    // Cut short anywhere: inside the token it is no token; after it, the fields are missing.
    for (size_t size = 0; size < golden.size(); ++size) {
        const auto end = golden.begin() + static_cast<std::ptrdiff_t>(size);
        refusals.push_back({"cut to " + std::to_string(size) + " bytes", IZelksvc::SET_APP_INFO,
                            std::vector<uint8_t>(golden.begin(), end),
                            size < token ? android::PERMISSION_DENIED : android::BAD_VALUE});
    }
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what + ", code " + std::to_string(refusal.code));
        Parcel reply;
        EXPECT_EQ(send(refusal.code, refusal.bytes, &reply), refusal.status);
        EXPECT_EQ(reply.dataSize(), 0u);
    }
    EXPECT_EQ(service->calls, std::vector<AppInfo>{});
    EXPECT_EQ(service->temperatureCalls, 0);
}

}  // namespace
