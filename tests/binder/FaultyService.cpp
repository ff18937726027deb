// binder_faulty_service --fault FAULT [--name NAME]: zelksvc-service's service with one mistake
// a service writer can make, for the conformance checker's tests. Each fault breaks one rule of
// the contract and keeps every other, so that exactly one check catches it:
//
//   first-set-app-info-refused  the first setAppInfo gets INVALID_OPERATION (not ready yet)
//   long-package-refused        a package name over 4 KiB gets BAD_VALUE
//   aidl-reply                  getTemperatureValues replies with a status word before the count
//   any-token                   the interface token is skipped, not checked
//   one-token-checked           setAppInfo checks the interface token, getTemperatureValues
//                               skips it
//   wrong-token-undelivered     a wrong interface token gets FAILED_TRANSACTION, what the client
//                               sees when the kernel delivered nothing (an SELinux denial)
//   unknown-code-ok             codes the interface does not define get OK
//   unknown-code-bad-value      codes the interface does not define get BAD_VALUE, not
//                               UNKNOWN_TRANSACTION
//   table-full                  setAppInfo gets NO_MEMORY after its first 100 hints
//   no-interface-transaction    onTransact answers the codes it does not know itself, with
//                               UNKNOWN_TRANSACTION, so the platform's interface transaction too
//   hostile-descriptor          the interface transaction answers a descriptor with control
//                               bytes and U+FFFE, which the checker must quote visibly, and its
//                               JUnit report in what XML 1.0 can carry
//   hang-after-long-package     the first setAppInfo after one with a package name over 4 KiB
//                               never returns: the long name is taken, then the service stops
//                               answering
//
// and faults that the deadline and the hostile requests catch:
//
//   hang-first-set-app-info     the first setAppInfo never returns (its binder thread is lost)
//   abort-on-truncated          setAppInfo aborts when less than pid and two strings follow the
//                               token
//   abort-on-one-way            any one-way call aborts
//   abort-late-on-one-way       a one-way call dooms the service: it aborts on the second call
//                               after it, so the death shows after the one-way's follow-up
//   die-on-large                a request over 128 KiB aborts (a fixed-size copy)
//
// and faults in reading the token and the fields:
//
//   die-on-wrong-token          a wrong interface token aborts the service, so the client gets
//                               DEAD_OBJECT, which is no refusal
//   abort-on-package-length     the package name's or the version's length word, when negative
//   abort-on-version-length     or over 1 MiB, aborts the service, which sizes a buffer from it
//                               before it reads the bytes
//   abort-on-token-length       the same for the token's descriptor, when negative (the other
//                               version's layout puts a large word there, which token-layout
//                               sends)
//   header-word-unchecked       the token's descriptor is compared, the words before it skipped:
//                               from Android 11 on, the header word ('VNDR', 'SYST') is not
//                               checked
//   set-app-info-invalid-operation  every setAppInfo with the right token gets INVALID_OPERATION
//   any-code-ok                 onTransact answers every code it does not know with 0 and an
//                               empty reply, the interface transaction too
//
// The faults of the temperature reply's count and length come from zelksvc-service's own
// --reply-count and --reply-cut.
//
// and a fault that no check sees, as the protocol has no echo; comparing what the service
// printed that it decoded with what the checker's report says it sent shows it:
//
//   strings-as-string16         setAppInfo reads the package and the version with readString16,
//                               the AIDL habit, and ignores that neither is one

#include <stdio.h>
#include <string.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include <binder/IPCThreadState.h>
#include <binder/IServiceManager.h>
#include <binder/Parcel.h>
#include <binder/ProcessState.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "IZelksvc.h"
#include "WireGolden.h"
#include "ZelkService.h"

namespace {

using android::Parcel;
// CHECK_INTERFACE names it unqualified, as code inside namespace android does.
using android::PERMISSION_DENIED;
using android::status_t;
using android::String8;

enum class Fault {
    kFirstSetAppInfoRefused,
    kLongPackageRefused,
    kAidlReply,
    kAnyToken,
    kOneTokenChecked,
    kWrongTokenUndelivered,
    kUnknownCodeOk,
    kUnknownCodeBadValue,
    kTableFull,
    kNoInterfaceTransaction,
    kHostileDescriptor,
    kHangAfterLongPackage,
    kHangFirstSetAppInfo,
    kAbortOnTruncated,
    kAbortOnOneWay,
    kAbortLateOnOneWay,
    kDieOnLarge,
    kStringsAsString16,
    kDieOnWrongToken,
    kAbortOnTokenLength,
    kAbortOnPackageLength,
    kAbortOnVersionLength,
    kHeaderWordUnchecked,
    kSetAppInfoInvalidOperation,
    kAnyCodeOk,
};

constexpr struct {
    const char* name;
    Fault fault;
} kFaults[] = {
        {"first-set-app-info-refused", Fault::kFirstSetAppInfoRefused},
        {"long-package-refused", Fault::kLongPackageRefused},
        {"aidl-reply", Fault::kAidlReply},
        {"any-token", Fault::kAnyToken},
        {"one-token-checked", Fault::kOneTokenChecked},
        {"wrong-token-undelivered", Fault::kWrongTokenUndelivered},
        {"unknown-code-ok", Fault::kUnknownCodeOk},
        {"unknown-code-bad-value", Fault::kUnknownCodeBadValue},
        {"table-full", Fault::kTableFull},
        {"no-interface-transaction", Fault::kNoInterfaceTransaction},
        {"hostile-descriptor", Fault::kHostileDescriptor},
        {"hang-after-long-package", Fault::kHangAfterLongPackage},
        {"hang-first-set-app-info", Fault::kHangFirstSetAppInfo},
        {"abort-on-truncated", Fault::kAbortOnTruncated},
        {"abort-on-one-way", Fault::kAbortOnOneWay},
        {"abort-late-on-one-way", Fault::kAbortLateOnOneWay},
        {"die-on-large", Fault::kDieOnLarge},
        {"strings-as-string16", Fault::kStringsAsString16},
        {"die-on-wrong-token", Fault::kDieOnWrongToken},
        {"abort-on-token-length", Fault::kAbortOnTokenLength},
        {"abort-on-package-length", Fault::kAbortOnPackageLength},
        {"abort-on-version-length", Fault::kAbortOnVersionLength},
        {"header-word-unchecked", Fault::kHeaderWordUnchecked},
        {"set-app-info-invalid-operation", Fault::kSetAppInfoInvalidOperation},
        {"any-code-ok", Fault::kAnyCodeOk},
};

constexpr size_t kLongPackageBytes = 4096;
constexpr unsigned kTableSize = 100;
// The pid and two empty strings: what a setAppInfo request holds after its token, at least.
constexpr size_t kFieldsBytes = 12;
constexpr size_t kLargestRequest = 128 * 1024;
// "Zelk", SOH, "svc", an ANSI colour sequence and U+FFFE, which XML 1.0 cannot carry.
constexpr char16_t kHostileDescriptor[] = u"Zelk\x01svc\x1b[31m\xfffe";
// A one-way call's doom: the service aborts on the second call after it.
constexpr int kCallsToDeath = 2;
// The largest length word that a service sizing its buffers from them allocates for: more than
// any request the driver carries.
constexpr int32_t kLargestLength = 1024 * 1024;

[[noreturn]] void crash(const char* why) {
    fprintf(stderr, "[faulty] %s: aborting\n", why);
    abort();
}

class FaultyService : public ZelkService {
  public:
    explicit FaultyService(Fault fault) : ZelkService(stdout, optionsFor(fault)), mFault(fault) {}

  protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) override {
        switch (mFault) {
            case Fault::kFirstSetAppInfoRefused:
                if (code == SET_APP_INFO && !mReady.exchange(true)) {
                    return android::INVALID_OPERATION;
                }
                break;
            case Fault::kLongPackageRefused:
                if (code == SET_APP_INFO) {
                    CHECK_INTERFACE(IZelksvc, data, reply);
                    data.readInt32();
                    if (data.readString8().size() > kLongPackageBytes) return android::BAD_VALUE;
                    data.setDataPosition(0);
                }
                break;
            case Fault::kAidlReply:
                // As an AIDL-generated stub replies: the status word, then the reply proper.
                if (code == GET_TEMPERATURE_VALUES) reply->writeNoException();
                break;
            case Fault::kAnyToken:
                if (code == SET_APP_INFO || code == GET_TEMPERATURE_VALUES) {
                    return onTransactSkippingToken(code, data, reply);
                }
                break;
            case Fault::kOneTokenChecked:
                if (code == GET_TEMPERATURE_VALUES) {
                    return onTransactSkippingToken(code, data, reply);
                }
                break;
            case Fault::kWrongTokenUndelivered:
                if (code == SET_APP_INFO || code == GET_TEMPERATURE_VALUES) {
                    if (!data.checkInterface(this)) return android::FAILED_TRANSACTION;
                    data.setDataPosition(0);
                }
                break;
            case Fault::kUnknownCodeOk:
                if (code > GET_TEMPERATURE_VALUES && code <= LAST_CALL_TRANSACTION) {
                    return android::NO_ERROR;
                }
                break;
            case Fault::kUnknownCodeBadValue:
                if (code > GET_TEMPERATURE_VALUES && code <= LAST_CALL_TRANSACTION) {
                    return android::BAD_VALUE;
                }
                break;
            case Fault::kTableFull:
                if (code == SET_APP_INFO && ++mHints > kTableSize) return android::NO_MEMORY;
                break;
            case Fault::kNoInterfaceTransaction:
                if (code != SET_APP_INFO && code != GET_TEMPERATURE_VALUES) {
                    return android::UNKNOWN_TRANSACTION;
                }
                break;
            case Fault::kHostileDescriptor:
                if (code == INTERFACE_TRANSACTION) {
                    reply->writeString16(kHostileDescriptor,
                                         sizeof(kHostileDescriptor) / sizeof(char16_t) - 1);
                    return android::NO_ERROR;
                }
                break;
            case Fault::kHangAfterLongPackage:
                if (code == SET_APP_INFO) {
                    if (mLongPackageSeen && !mReady.exchange(true)) {
                        while (true) pause();
                    }
                    CHECK_INTERFACE(IZelksvc, data, reply);
                    data.readInt32();
                    if (data.readString8().size() > kLongPackageBytes) mLongPackageSeen = true;
                    data.setDataPosition(0);
                }
                break;
            case Fault::kHangFirstSetAppInfo:
                if (code == SET_APP_INFO && !mReady.exchange(true)) {
                    while (true) pause();
                }
                break;
            case Fault::kAbortOnTruncated:
                if (code == SET_APP_INFO) {
                    CHECK_INTERFACE(IZelksvc, data, reply);
                    if (data.dataAvail() < kFieldsBytes) crash("setAppInfo request cut short");
                    data.setDataPosition(0);
                }
                break;
            case Fault::kAbortOnOneWay:
                if (flags & FLAG_ONEWAY) crash("one-way call");
                break;
            case Fault::kAbortLateOnOneWay:
                if (mCallsToDeath > 0 && --mCallsToDeath == 0) crash("second call after a one-way");
                if ((flags & FLAG_ONEWAY) && !mDoomed.exchange(true)) mCallsToDeath = kCallsToDeath;
                break;
            case Fault::kDieOnLarge:
                if (data.dataSize() > kLargestRequest) crash("request over 128 KiB");
                break;
            case Fault::kStringsAsString16:
                if (code == SET_APP_INFO) return onTransactReadingString16(data);
                break;
            case Fault::kDieOnWrongToken:
                if (code == SET_APP_INFO || code == GET_TEMPERATURE_VALUES) {
                    if (!data.checkInterface(this)) crash("wrong interface token");
                    data.setDataPosition(0);
                }
                break;
            case Fault::kAbortOnTokenLength:
            case Fault::kAbortOnPackageLength:
            case Fault::kAbortOnVersionLength:
                if (code == SET_APP_INFO) abortOnHostileLength(data);
                break;
            case Fault::kHeaderWordUnchecked:
                if (code == SET_APP_INFO || code == GET_TEMPERATURE_VALUES) {
                    return onTransactCheckingDescriptorOnly(code, data, reply);
                }
                break;
            case Fault::kSetAppInfoInvalidOperation:
                if (code == SET_APP_INFO) {
                    CHECK_INTERFACE(IZelksvc, data, reply);
                    return android::INVALID_OPERATION;
                }
                break;
            case Fault::kAnyCodeOk:
                if (code != SET_APP_INFO && code != GET_TEMPERATURE_VALUES) {
                    return android::NO_ERROR;
                }
                break;
        }
        return ZelkService::onTransact(code, data, reply, flags);
    }

  private:
    // Quiet, but for the fault that only what it prints shows.
    static ZelkServiceOptions optionsFor(Fault fault) {
        ZelkServiceOptions options;
        options.quiet = fault != Fault::kStringsAsString16;
        options.temperatures = {36.5f, 41.25f};
        return options;
    }

    // The token checked and the pid read as they should be; the two String8 fields read as
    // String16, whose errors the value-returning reader hides: every request still gets OK.
    status_t onTransactReadingString16(const Parcel& data) {
        if (!data.enforceInterface(IZelksvc::descriptor)) return android::PERMISSION_DENIED;
        const int32_t pid = data.readInt32();
        const String8 pkg_name(data.readString16());
        const String8 ver(data.readString16());
        setAppInfo(static_cast<unsigned int>(pid), pkg_name, ver);
        return android::NO_ERROR;
    }

    // Reads past the token's three fields without comparing the descriptor.
    status_t onTransactSkippingToken(uint32_t code, const Parcel& data, Parcel* reply) {
        data.readInt32();
        data.readInt32();
        data.readString16();
        return onTransactAfterToken(code, data, reply);
    }

    // Compares the token's descriptor where it stands and skips the words before it, the header
    // word among them on Android 11 and later.
    status_t onTransactCheckingDescriptorOnly(uint32_t code, const Parcel& data, Parcel* reply) {
        data.setDataPosition(zelktest::tokenDescriptorAt());
        android::String16 descriptor;
        if (data.readString16(&descriptor) != android::OK ||
            descriptor != getInterfaceDescriptor()) {
            return PERMISSION_DENIED;
        }
        return onTransactAfterToken(code, data, reply);
    }

    // The length word of the field the fault names, read as a service that allocates a buffer
    // from it before it reads the bytes: negative or over kLargestLength, the allocation fails
    // and the service aborts. A request it cannot read that far is left to the service proper.
    void abortOnHostileLength(const Parcel& data) {
        const auto hostile = [](int32_t length) { return length < 0 || length > kLargestLength; };
        if (mFault == Fault::kAbortOnTokenLength) {
            data.setDataPosition(zelktest::tokenDescriptorAt());
            if (data.readInt32() < 0) crash("the token's length");
        } else if (data.checkInterface(this)) {
            data.readInt32();
            if (mFault == Fault::kAbortOnPackageLength) {
                if (hostile(data.readInt32())) crash("the package name's length");
            } else {
                String8 package;
                if (data.readString8(&package) == android::OK && hostile(data.readInt32())) {
                    crash("the version's length");
                }
            }
        }
        data.setDataPosition(0);
    }

    // The fields after the token, decoded as zelksvc-service decodes them.
    status_t onTransactAfterToken(uint32_t code, const Parcel& data, Parcel* reply) {
        if (code == GET_TEMPERATURE_VALUES) {
            const std::vector<float> values = getTemperatureValues();
            reply->writeInt32(static_cast<int32_t>(values.size()));
            for (float value : values) reply->writeFloat(value);
            return android::NO_ERROR;
        }
        const int32_t pid = data.readInt32();
        const String8 pkg_name = data.readString8();
        const String8 ver = data.readString8();
        setAppInfo(static_cast<unsigned int>(pid), pkg_name, ver);
        return android::NO_ERROR;
    }

    const Fault mFault;
    std::atomic<bool> mReady{false};
    std::atomic<bool> mLongPackageSeen{false};
    std::atomic<unsigned> mHints{0};
    std::atomic<bool> mDoomed{false};
    std::atomic<int> mCallsToDeath{0};
};

}  // namespace

int main(int argc, char** argv) {
    const char* faultName = nullptr;
    std::string name = kZelkServiceName;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--fault") == 0) faultName = argv[i + 1];
        if (strcmp(argv[i], "--name") == 0) name = argv[i + 1];
    }
    const Fault* fault = nullptr;
    for (const auto& entry : kFaults) {
        if (faultName != nullptr && strcmp(entry.name, faultName) == 0) fault = &entry.fault;
    }
    if (fault == nullptr) {
        fprintf(stderr, "usage: %s --fault FAULT [--name NAME]\n", argv[0]);
        return 2;
    }

    // Five binder threads (the pool's first, up to three more that the driver asks for, and the
    // main thread): a transaction that hangs holds one of them, and the others serve on.
    android::ProcessState::self()->setThreadPoolMaxThreadCount(3);
    android::ProcessState::self()->startThreadPool();
    android::sp<FaultyService> service = new FaultyService(*fault);
    const status_t status =
            android::defaultServiceManager()->addService(android::String16(name.c_str()), service);
    if (status != android::OK) {
        fprintf(stderr, "cannot register \"%s\": status %d\n", name.c_str(), status);
        return 1;
    }
    printf("[faulty] registered \"%s\" with fault %s\n", name.c_str(), faultName);
    fflush(stdout);
    android::IPCThreadState::self()->joinThreadPool();
    return 0;
}
