// Android 14's libbinder as this build makes it, in a process with no binder driver: local
// transactions work, and the library is the vendor variant on /dev/vndbinder.

#include <binder/Binder.h>
#include <binder/IPCThreadState.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <gtest/gtest.h>
#include <utils/String16.h>

#include <cstring>

namespace android {
namespace {

constexpr uint32_t kAddOne = IBinder::FIRST_CALL_TRANSACTION;
constexpr uint32_t kCheckToken = IBinder::FIRST_CALL_TRANSACTION + 1;
const char16_t kDescriptor[] = u"zelk.test.IAddOne";

// Answers kAddOne with its argument plus one, and kCheckToken with whether the request's
// interface token is its own.
class AddOne : public BBinder {
  protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                        uint32_t flags) override {
        switch (code) {
            case kAddOne:
                return reply->writeInt32(data.readInt32() + 1);
            case kCheckToken:
                return reply->writeBool(data.enforceInterface(String16(kDescriptor)));
            default:
                return BBinder::onTransact(code, data, reply, flags);
        }
    }
};

// The int32 words of a parcel, from the start.
std::vector<int32_t> words(const Parcel& parcel) {
    std::vector<int32_t> out(parcel.dataSize() / sizeof(int32_t));
    memcpy(out.data(), parcel.data(), out.size() * sizeof(int32_t));
    return out;
}

constexpr int32_t packChars(char a, char b, char c, char d) {
    return static_cast<int32_t>((uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) |
                                uint32_t(d));
}

TEST(BinderInProcess, LocalTransactionIsAnswered) {
    sp<IBinder> binder = sp<AddOne>::make();
    Parcel data, reply;
    data.writeInt32(41);
    ASSERT_EQ(NO_ERROR, binder->transact(kAddOne, data, &reply));
    EXPECT_EQ(42, reply.readInt32());
}

TEST(BinderInProcess, ProcessStateNamesTheVendorDriver) {
    EXPECT_STREQ("/dev/vndbinder", ProcessState::self()->getDriverName().c_str());
}

TEST(BinderInProcess, LocalBinderSurvivesAParcel) {
    sp<IBinder> binder = sp<AddOne>::make();
    Parcel parcel;
    ASSERT_EQ(NO_ERROR, parcel.writeStrongBinder(binder));
    parcel.setDataPosition(0);
    sp<IBinder> read;
    ASSERT_EQ(NO_ERROR, parcel.readStrongBinder(&read));
    EXPECT_EQ(binder, read);
    // The vendor variant reads back its own (vendor-stability) binder: a mismatch is BAD_TYPE.
    Parcel data, reply;
    data.writeInt32(1);
    ASSERT_EQ(NO_ERROR, read->transact(kAddOne, data, &reply));
    EXPECT_EQ(2, reply.readInt32());
}

// The interface token's header word is the vendor one, and a request with another header, as a
// system-variant libbinder writes it, is refused.
TEST(BinderInProcess, InterfaceTokenCarriesTheVendorHeader) {
    Parcel token;
    ASSERT_EQ(NO_ERROR, token.writeInterfaceToken(String16(kDescriptor)));
    std::vector<int32_t> written = words(token);
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(packChars('V', 'N', 'D', 'R'), written[2]);

    struct Case {
        const char* name;
        int32_t header;
        bool accepted;
    };
    for (const Case& c : {Case{"vendor", packChars('V', 'N', 'D', 'R'), true},
                          Case{"system", packChars('S', 'Y', 'S', 'T'), false}}) {
        SCOPED_TRACE(c.name);
        Parcel data, reply;
        data.writeInt32(written[0]);
        data.writeInt32(written[1]);
        data.writeInt32(c.header);
        data.writeString16(String16(kDescriptor));
        ASSERT_EQ(NO_ERROR, sp<AddOne>::make()->transact(kCheckToken, data, &reply));
        EXPECT_EQ(c.accepted, reply.readBool());
    }
}

}  // namespace
}  // namespace android
