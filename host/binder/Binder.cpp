/*
 * IBinder's defaults, BBinder (a binder object living in this process) and BpRefBase (the base of
 * interface proxies). With no driver on the host, every binder is local: a proxy's remote is the
 * BBinder itself and transact() is a direct call.
 */

#define LOG_TAG "HostBinder"

#include <binder/Binder.h>
#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <log/log.h>

#include <map>
#include <mutex>

namespace android {

// ---------------------------------------------------------------------------------------------
// IBinder

IBinder::IBinder() : RefBase() {}

IBinder::~IBinder() {}

sp<IInterface> IBinder::queryLocalInterface(const String16& /*descriptor*/) {
    return nullptr;
}

bool IBinder::checkSubclass(const void* /*subclassID*/) const {
    return false;
}

BBinder* IBinder::localBinder() {
    return nullptr;
}

BpBinder* IBinder::remoteBinder() {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// BBinder

// Attached objects, which most binders never have, allocated on first use.
class BBinder::Extras {
public:
    struct Object {
        void* object;
        void* cleanupCookie;
        IBinder::object_cleanup_func func;
    };

    ~Extras() {
        for (const auto& [id, obj] : mObjects) {
            if (obj.func != nullptr) obj.func(id, obj.object, obj.cleanupCookie);
        }
    }

    mutable std::mutex mLock;
    std::map<const void*, Object> mObjects;
};

BBinder::BBinder() : mExtras(nullptr), mReserved0(nullptr) {}

BBinder::~BBinder() {
    delete mExtras.load(std::memory_order_acquire);
}

BBinder::Extras* BBinder::getOrCreateExtras() {
    Extras* extras = mExtras.load(std::memory_order_acquire);
    if (extras != nullptr) return extras;
    auto* created = new Extras();
    if (mExtras.compare_exchange_strong(extras, created, std::memory_order_acq_rel)) {
        return created;
    }
    delete created;  // another thread won the race; `extras` now holds its object
    return extras;
}

const String16& BBinder::getInterfaceDescriptor() const {
    static const String16 kEmpty;
    return kEmpty;
}

bool BBinder::isBinderAlive() const {
    return true;
}

status_t BBinder::pingBinder() {
    return NO_ERROR;
}

status_t BBinder::dump(int /*fd*/, const Vector<String16>& /*args*/) {
    return NO_ERROR;
}

// Both parcels are rewound so that onTransact reads the request from its start and the caller
// reads the reply from its start, as after a trip through the driver.
status_t BBinder::transact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags) {
    data.setDataPosition(0);
    status_t err = code == PING_TRANSACTION ? pingBinder() : onTransact(code, data, reply, flags);
    if (reply != nullptr) reply->setDataPosition(0);
    return err;
}

status_t BBinder::onTransact(uint32_t code, const Parcel& /*data*/, Parcel* reply,
                             uint32_t /*flags*/) {
    if (code == INTERFACE_TRANSACTION && reply != nullptr) {
        return reply->writeString16(getInterfaceDescriptor());
    }
    return UNKNOWN_TRANSACTION;
}

// A local binder cannot die without this process dying with it.
status_t BBinder::linkToDeath(const sp<DeathRecipient>& /*recipient*/, void* /*cookie*/,
                              uint32_t /*flags*/) {
    return INVALID_OPERATION;
}

status_t BBinder::unlinkToDeath(const wp<DeathRecipient>& /*recipient*/, void* /*cookie*/,
                                uint32_t /*flags*/, wp<DeathRecipient>* /*outRecipient*/) {
    return INVALID_OPERATION;
}

void BBinder::attachObject(const void* objectID, void* object, void* cleanupCookie,
                           object_cleanup_func func) {
    Extras* extras = getOrCreateExtras();
    std::lock_guard<std::mutex> lock(extras->mLock);
    const bool inserted =
            extras->mObjects.emplace(objectID, Extras::Object{object, cleanupCookie, func}).second;
    if (!inserted) ALOGW("attachObject: id %p is already attached; keeping the first", objectID);
}

void* BBinder::findObject(const void* objectID) const {
    Extras* extras = mExtras.load(std::memory_order_acquire);
    if (extras == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(extras->mLock);
    auto it = extras->mObjects.find(objectID);
    return it != extras->mObjects.end() ? it->second.object : nullptr;
}

// Drops the entry without calling its cleanup function.
void BBinder::detachObject(const void* objectID) {
    Extras* extras = mExtras.load(std::memory_order_acquire);
    if (extras == nullptr) return;
    std::lock_guard<std::mutex> lock(extras->mLock);
    extras->mObjects.erase(objectID);
}

BBinder* BBinder::localBinder() {
    return this;
}

// ---------------------------------------------------------------------------------------------
// BpRefBase

// The proxy holds a strong reference to its remote from construction to destruction, so the
// remote lives exactly as long as the proxy object does.
BpRefBase::BpRefBase(const sp<IBinder>& o) : mRemote(o.get()), mRefs(nullptr), mState(0) {
    if (mRemote != nullptr) mRemote->incStrong(this);
}

BpRefBase::~BpRefBase() {
    if (mRemote != nullptr) mRemote->decStrong(this);
}

void BpRefBase::onFirstRef() {}

void BpRefBase::onLastStrongRef(const void* /*id*/) {}

bool BpRefBase::onIncStrongAttempted(uint32_t flags, const void* id) {
    return RefBase::onIncStrongAttempted(flags, id);
}

}  // namespace android
