// IZelksvc: asInterface's local and proxy paths, the default implementation, and the wire
// format of both transactions as the proxy writes and reads them.

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <binder/Parcel.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "DefaultImpl.h"
#include "FakeZelkService.h"
#include "IZelksvc.h"
#include "LocalZelksvc.h"
#include "LogCapture.h"

namespace {

using android::IBinder;
using android::IInterface;
using android::Parcel;
using android::sp;
using android::String16;
using android::String8;
using zelktest::AppInfo;
using zelktest::clientLine;
using zelktest::FakeZelkService;
using zelktest::LocalZelksvc;
using zelktest::LogCapture;
using zelktest::parcelBytes;

class ZelksvcProxy : public testing::Test {
  protected:
    sp<FakeZelkService> service = new FakeZelkService();
    LogCapture log;
};

TEST(ZelksvcInterface, DescriptorIsZelksvc) {
    EXPECT_EQ(String8(IZelksvc::descriptor), String8("Zelksvc"));
}

TEST(ZelksvcInterface, NullBinderYieldsNull) {
    EXPECT_EQ(IZelksvc::asInterface(nullptr), nullptr);
}

TEST(ZelksvcInterface, LocalObjectIsReturnedAndCalledDirectly) {
    sp<LocalZelksvc> local = new LocalZelksvc({4.5f});
    LogCapture log;
    sp<IZelksvc> intf = IZelksvc::asInterface(local);
    ASSERT_EQ(intf.get(), static_cast<IZelksvc*>(local.get()));

    intf->setAppInfo(9, String8("pkg"), String8("1"));
    EXPECT_EQ(local->received(), (std::vector<AppInfo>{{9, "pkg", "1"}}));
    EXPECT_EQ(intf->getTemperatureValues(), std::vector<float>{4.5f});
    // No proxy was involved, so none of its log lines either.
    EXPECT_TRUE(log.lines(zelktest::kClientTag).empty());
}

TEST_F(ZelksvcProxy, RemoteBinderGetsAProxyOnIt) {
    sp<IZelksvc> intf = IZelksvc::asInterface(service);
    ASSERT_NE(intf, nullptr);
    EXPECT_EQ(IInterface::asBinder(intf), sp<IBinder>(service));
    EXPECT_EQ(String8(intf->getInterfaceDescriptor()), String8("Zelksvc"));
}

TEST_F(ZelksvcProxy, EachCallMakesAProxyOfItsOwn) {
    sp<IZelksvc> first = IZelksvc::asInterface(service);
    sp<IZelksvc> second = IZelksvc::asInterface(service);
    EXPECT_NE(first.get(), second.get());
}

// The platform's proxies have weak lifetime: the last strong reference lets go of the service,
// the last weak one frees the proxy (and its weak reference to the service).
TEST_F(ZelksvcProxy, ProxyIsFreedWithItsLastReference) {
    const int32_t strongBefore = service->getStrongCount();
    const int32_t weakBefore = service->getWeakRefs()->getWeakCount();
    sp<IZelksvc> intf = IZelksvc::asInterface(service);
    android::wp<IZelksvc> weak = intf;
    EXPECT_GT(service->getStrongCount(), strongBefore);
    intf.clear();
    EXPECT_EQ(service->getStrongCount(), strongBefore);
    weak.clear();
    EXPECT_EQ(service->getWeakRefs()->getWeakCount(), weakBefore);
}

std::vector<uint8_t> expectedSetAppInfoRequest(int32_t pid, const char* pkg_name,
                                               const char* ver) {
    Parcel expected;
    expected.writeInterfaceToken(String16("Zelksvc"));
    expected.writeInt32(pid);
    expected.writeString8(String8(pkg_name));
    expected.writeString8(String8(ver));
    return parcelBytes(expected);
}

struct SetAppInfoCase {
    const char* name;
    unsigned int pid;
    const char* pkg_name;
    const char* ver;
    int32_t wire_pid;
};

void PrintTo(const SetAppInfoCase& c, std::ostream* os) { *os << c.name; }

class ZelksvcSetAppInfo : public ZelksvcProxy,
                          public testing::WithParamInterface<SetAppInfoCase> {};

TEST_P(ZelksvcSetAppInfo, WritesTransactionOneAndLogs) {
    const SetAppInfoCase& c = GetParam();
    IZelksvc::asInterface(service)->setAppInfo(c.pid, String8(c.pkg_name), String8(c.ver));

    EXPECT_EQ(service->transactionCount(IZelksvc::SET_APP_INFO), 1u);
    EXPECT_EQ(service->lastFlags(IZelksvc::SET_APP_INFO), 0u);  // synchronous
    EXPECT_EQ(service->lastRequest(IZelksvc::SET_APP_INFO),
              expectedSetAppInfoRequest(c.wire_pid, c.pkg_name, c.ver));
    EXPECT_EQ(service->received(), (std::vector<AppInfo>{{c.wire_pid, c.pkg_name, c.ver}}));

    char expected_line[256];
    snprintf(expected_line, sizeof(expected_line), "zelksvc: pid %i, pkg_name %s, ver %s",
             c.wire_pid, c.pkg_name, c.ver);
    EXPECT_EQ(log.lines(zelktest::kClientTag),
              (std::vector<zelktest::LogLine>{clientLine(zelktest::kInfo, expected_line)}));
}

INSTANTIATE_TEST_SUITE_P(
        Cases, ZelksvcSetAppInfo,
        testing::Values(SetAppInfoCase{"Plain", 77, "appone", "2.1", 77},
                        SetAppInfoCase{"EmptyVersion", 5, "pkg", "", 5},
                        SetAppInfoCase{"EmptyPackage", 5, "", "3", 5},
                        SetAppInfoCase{"OddLengths", 1, "abcd", "12345", 1},
                        // The unsigned pid travels as an int32 with the same bits.
                        SetAppInfoCase{"HighBitPid", 0xffffffffu, "p", "v", -1}),
        [](const testing::TestParamInfo<SetAppInfoCase>& info) { return info.param.name; });

TEST_F(ZelksvcProxy, TemperatureRequestIsTheTokenAlone) {
    IZelksvc::asInterface(service)->getTemperatureValues();
    Parcel expected;
    expected.writeInterfaceToken(String16("Zelksvc"));
    EXPECT_EQ(service->lastRequest(IZelksvc::GET_TEMPERATURE_VALUES), parcelBytes(expected));
    EXPECT_EQ(service->lastFlags(IZelksvc::GET_TEMPERATURE_VALUES), 0u);
    EXPECT_TRUE(log.lines(zelktest::kClientTag).empty());
}

TEST_F(ZelksvcProxy, TemperaturesArriveInOrder) {
    service->setTemperatures({1.5f, 2.5f, 3.5f});
    EXPECT_EQ(IZelksvc::asInterface(service)->getTemperatureValues(),
              (std::vector<float>{1.5f, 2.5f, 3.5f}));
    service->setTemperatures({});
    EXPECT_TRUE(IZelksvc::asInterface(service)->getTemperatureValues().empty());
}

// Replies as a peer might send them, well-formed or not.
std::vector<uint8_t> replyBytes(int32_t count, const std::vector<float>& values,
                                size_t truncate_to = SIZE_MAX) {
    Parcel reply;
    reply.writeInt32(count);
    for (float value : values) reply.writeFloat(value);
    std::vector<uint8_t> bytes = parcelBytes(reply);
    if (truncate_to < bytes.size()) bytes.resize(truncate_to);
    return bytes;
}

const std::vector<float> kNonFinite{std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::denorm_min()};
const std::vector<float> kManyValues(100000, 21.5f);

struct ReplyCase {
    const char* name;
    std::vector<uint8_t> reply;
    std::vector<float> expected;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ZelksvcTemperatureReply : public ZelksvcProxy,
                                public testing::WithParamInterface<ReplyCase> {};

TEST_P(ZelksvcTemperatureReply, DecodesOnlyWhatTheReplyHolds) {
    service->setRawTemperatureReply(GetParam().reply);
    EXPECT_EQ(IZelksvc::asInterface(service)->getTemperatureValues(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
        Cases, ZelksvcTemperatureReply,
        testing::Values(
                ReplyCase{"ZeroCount", replyBytes(0, {}), {}},
                ReplyCase{"ZeroCountWithTrailingBytes", replyBytes(0, {9.0f}), {}},
                ReplyCase{"ExactCount", replyBytes(2, {-40.0f, 85.25f}), {-40.0f, 85.25f}},
                ReplyCase{"FewerThanHeld", replyBytes(1, {1.0f, 2.0f}), {1.0f}},
                ReplyCase{"EmptyReply", {}, {}},
                ReplyCase{"ShortCount", {0x03, 0x00}, {}},
                ReplyCase{"NegativeCount", replyBytes(-1, {1.0f}), {}},
                ReplyCase{"MostNegativeCount", replyBytes(INT_MIN, {1.0f}), {}},
                ReplyCase{"CountBeyondReply", replyBytes(5, {1.5f, 2.5f, 3.5f}),
                          {1.5f, 2.5f, 3.5f}},
                ReplyCase{"HugeCount", replyBytes(INT_MAX, {1.5f, 2.5f, 3.5f}),
                          {1.5f, 2.5f, 3.5f}},
                ReplyCase{"HugeCountNoValues", replyBytes(INT_MAX, {}), {}},
                // Values pass as they are, whatever they hold.
                ReplyCase{"NonFiniteValues", replyBytes(3, kNonFinite), kNonFinite},
                ReplyCase{"LargeReply", replyBytes(100000, kManyValues), kManyValues},
                // A value cut short is not a value.
                ReplyCase{"TruncatedLastValue", replyBytes(2, {1.0f, 2.0f}, 10), {1.0f}}),
        [](const testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST_F(ZelksvcProxy, TransportErrorsAreNotSeenByTheCaller) {
    service->setTemperatures({1.0f});
    service->setTransactStatus(android::DEAD_OBJECT);
    sp<IZelksvc> intf = IZelksvc::asInterface(service);
    intf->setAppInfo(1, String8("p"), String8("v"));
    EXPECT_EQ(service->received().size(), 1u);
    // A failed transaction brings no reply back: no values, as on a device.
    EXPECT_TRUE(intf->getTemperatureValues().empty());
}

// An implementation owned without sp, as the default implementation is.
class PlainZelksvc : public IZelksvc {
  public:
    explicit PlainZelksvc(int id) : id(id) { extendObjectLifetime(OBJECT_LIFETIME_WEAK); }
    void setAppInfo(unsigned int, String8, String8) override {}
    std::vector<float> getTemperatureValues() override { return {static_cast<float>(id)}; }
    const int id;

  protected:
    IBinder* onAsBinder() override { return nullptr; }
};

// The default implementation is the process's, kept once set: an earlier test in the same
// process (a plain run, --gtest_repeat, --gtest_shuffle) may have set it already.
TEST(ZelksvcDefaultImpl, IsSetOnceAndKept) {
    IZelksvc* const before = IZelksvc::getDefaultImpl().get();
    EXPECT_FALSE(IZelksvc::setDefaultImpl(nullptr));
    EXPECT_EQ(IZelksvc::getDefaultImpl().get(), before);

    // Only the first implementation offered is taken.
    EXPECT_EQ(IZelksvc::setDefaultImpl(zelktest::makeDefaultImpl<PlainZelksvc>(1)),
              before == nullptr);
    IZelksvc* const kept = IZelksvc::getDefaultImpl().get();
    ASSERT_NE(kept, nullptr);
    if (before == nullptr) {
        EXPECT_EQ(kept->getTemperatureValues(), std::vector<float>{1.0f});
    }
    EXPECT_FALSE(IZelksvc::setDefaultImpl(zelktest::makeDefaultImpl<PlainZelksvc>(2)));
    EXPECT_FALSE(IZelksvc::setDefaultImpl(nullptr));
    EXPECT_EQ(IZelksvc::getDefaultImpl().get(), kept);
}

TEST_F(ZelksvcProxy, ProxyDoesNotConsultTheDefaultImpl) {
    // Whatever default is installed, the proxy still transacts with its remote.
    IZelksvc::setDefaultImpl(zelktest::makeDefaultImpl<PlainZelksvc>(3));
    service->setTemperatures({7.0f});
    EXPECT_EQ(IZelksvc::asInterface(service)->getTemperatureValues(), std::vector<float>{7.0f});
    EXPECT_EQ(service->transactionCount(IZelksvc::GET_TEMPERATURE_VALUES), 1u);
}

}  // namespace
