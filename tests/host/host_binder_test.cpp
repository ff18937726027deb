// BBinder dispatch, interface casting between local objects and proxies, and proxy lifetime.

#include <binder/Binder.h>
#include <binder/IInterface.h>
#include <binder/Parcel.h>
#include <utils/String16.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using android::BBinder;
using android::BnInterface;
using android::BpInterface;
using android::IBinder;
using android::IInterface;
using android::interface_cast;
using android::INVALID_OPERATION;
using android::NO_ERROR;
using android::OK;
using android::Parcel;
using android::sp;
using android::status_t;
using android::String16;
using android::UNKNOWN_TRANSACTION;
using android::Vector;
using android::wp;

namespace {

// An interface with one call, in the shape the client library's interfaces take.
class IAdder : public IInterface {
public:
    // Declares the descriptor, asInterface() and getInterfaceDescriptor(), which
    // IMPLEMENT_META_INTERFACE below defines; the name given to both macros must match.
    DECLARE_META_INTERFACE(Adder)
    enum { ADD = IBinder::FIRST_CALL_TRANSACTION };
    virtual int32_t add(int32_t a, int32_t b) = 0;
};

class BpAdder : public BpInterface<IAdder> {
public:
    explicit BpAdder(const sp<IBinder>& remote) : BpInterface<IAdder>(remote) {}

    // Writes the token, then a, then b, the order in which both onTransact() methods below read
    // them. A failed transaction gives -1, which none of the sums expected from a proxy here
    // equals, so a failure cannot pass for a result.
    int32_t add(int32_t a, int32_t b) override {
        Parcel data, reply;
        data.writeInterfaceToken(IAdder::getInterfaceDescriptor());
        data.writeInt32(a);
        data.writeInt32(b);
        if (remote()->transact(ADD, data, &reply) != NO_ERROR) return -1;
        return reply.readInt32();
    }
};

// The asInterface() generated here creates a BpAdder, so this has to come after that class. The
// string is what tokens are checked against and what the local lookup compares.
IMPLEMENT_META_INTERFACE(Adder, "zelk.test.IAdder")

class BnAdder : public BnInterface<IAdder> {
public:
    int32_t add(int32_t a, int32_t b) override { return a + b; }

protected:
    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                        uint32_t flags) override {
        // The base class answers the built-in codes, such as ping and the interface query, and
        // rejects unknown ones.
        if (code != ADD) return BBinder::onTransact(code, data, reply, flags);
        // Besides checking the token, this moves the read position past it, so the next two reads
        // yield a and b.
        if (!data.enforceInterface(IAdder::descriptor)) return android::PERMISSION_DENIED;
        const int32_t a = data.readInt32();
        const int32_t b = data.readInt32();
        return reply->writeInt32(add(a, b));
    }
};

// Serves ADD over plain BBinder, so asInterface() has no local interface to find and must build
// a proxy. Counts its destruction so tests can see when the last reference goes.
class RawAdder : public BBinder {
public:
    // The counter is borrowed and must outlive the binder; tests that do not count destructions
    // leave it null.
    explicit RawAdder(std::atomic<int>* destroyed = nullptr) : mDestroyed(destroyed) {}

    // Starts at a value no request position takes, so reading 0 later proves that onTransact() ran
    // and saw a rewound parcel.
    size_t requestPosition = SIZE_MAX;
    uint32_t lastCode = 0;
    uint32_t lastFlags = 0;

protected:
    // Protected, so the object cannot live on the stack or be deleted directly; its reference
    // count decides when this runs.
    ~RawAdder() override {
        if (mDestroyed != nullptr) ++*mDestroyed;
    }

    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply,
                        uint32_t flags) override {
        // Recorded before anything is read, because enforceInterface() moves the position.
        requestPosition = data.dataPosition();
        lastCode = code;
        lastFlags = flags;
        if (code != IAdder::ADD) return BBinder::onTransact(code, data, reply, flags);
        if (!data.enforceInterface(IAdder::descriptor)) return android::PERMISSION_DENIED;
        const int32_t a = data.readInt32();
        const int32_t b = data.readInt32();
        // Tested only after the token and arguments are read, so a call without a reply still has
        // its token checked.
        if (reply == nullptr) return NO_ERROR;
        return reply->writeInt32(a + b);
    }

private:
    std::atomic<int>* mDestroyed;
};

// Leaves the position at the end of the data, and returns the parcel so that a call can be built
// inside the transact() argument list.
Parcel& addRequest(Parcel* data, int32_t a, int32_t b) {
    data->writeInterfaceToken(IAdder::descriptor);
    data->writeInt32(a);
    data->writeInt32(b);
    return *data;
}

// ------------------------------------------------------------------------------------------------
// BBinder

TEST(BBinderTransact, RewindsBothParcelsAroundOnTransact) {
    sp<RawAdder> binder = new RawAdder();
    Parcel data, reply;
    addRequest(&data, 2, 3);  // the writer leaves the position at the end
    reply.writeInt32(-1);     // stale content ahead of the reply is overwritten
    // With the position at 0, the four bytes of the sum replace the four of -1. Without this the
    // reply would hold -1 and then 5, and the first read would return -1.
    reply.setDataPosition(0);

    ASSERT_EQ(NO_ERROR, binder->transact(IAdder::ADD, data, &reply, IBinder::FLAG_ONEWAY));
    EXPECT_EQ(0u, binder->requestPosition);
    EXPECT_EQ(static_cast<uint32_t>(IAdder::ADD), binder->lastCode);
    // The flag is only passed through here: the call runs in this process before transact()
    // returns, so the reply is filled even though it is marked one-way.
    EXPECT_EQ(static_cast<uint32_t>(IBinder::FLAG_ONEWAY), binder->lastFlags);
    EXPECT_EQ(0u, reply.dataPosition());
    EXPECT_EQ(5, reply.readInt32());
    EXPECT_EQ(0u, reply.dataAvail());
}

TEST(BBinderTransact, AcceptsANullReply) {
    sp<RawAdder> binder = new RawAdder();
    Parcel data;
    EXPECT_EQ(NO_ERROR, binder->transact(IAdder::ADD, addRequest(&data, 1, 1), nullptr));
    EXPECT_EQ(0u, binder->requestPosition);
}

TEST(BBinderTransact, DefaultCodes) {
    struct Case {
        const char* name;
        uint32_t code;
        status_t expected;
    };
    // A plain BBinder overrides nothing, so these are the base class's own answers. The two
    // unknown codes lie within the range for user calls, one near its start and one at its end.
    const Case cases[] = {
        {"unknown call", IBinder::FIRST_CALL_TRANSACTION + 7, UNKNOWN_TRANSACTION},
        {"last call", IBinder::LAST_CALL_TRANSACTION, UNKNOWN_TRANSACTION},
        {"ping", IBinder::PING_TRANSACTION, NO_ERROR},
    };
    sp<BBinder> binder = new BBinder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parcel data, reply;
        EXPECT_EQ(c.expected, binder->transact(c.code, data, &reply));
    }

    // The interface query answers with the descriptor, here through the BnInterface override.
    sp<BnAdder> adder = new BnAdder();
    // The request stays empty because the interface query carries no token. BnAdder passes the
    // code on to BBinder, which asks the virtual getInterfaceDescriptor().
    Parcel data, reply;
    ASSERT_EQ(NO_ERROR, adder->transact(IBinder::INTERFACE_TRANSACTION, data, &reply));
    EXPECT_EQ(String16("zelk.test.IAdder"), reply.readString16());
}

TEST(BBinderDefaults, LocalObjectAnswers) {
    sp<BBinder> binder = new BBinder();
    EXPECT_TRUE(binder->isBinderAlive());
    EXPECT_EQ(NO_ERROR, binder->pingBinder());
    EXPECT_EQ(NO_ERROR, binder->dump(-1, Vector<String16>()));
    EXPECT_EQ(0u, binder->getInterfaceDescriptor().size());
    EXPECT_EQ(binder.get(), binder->localBinder());
    EXPECT_EQ(nullptr, binder->remoteBinder());
    EXPECT_EQ(nullptr, binder->queryLocalInterface(String16("anything")));
    // Death notices concern remote objects, so a local one refuses to register or remove a
    // recipient.
    EXPECT_EQ(INVALID_OPERATION, binder->linkToDeath(nullptr));
    EXPECT_EQ(INVALID_OPERATION, binder->unlinkToDeath(nullptr));
}

// Records what the binder hands to its cleanup function, in matching order in the two vectors.
struct Cleanup {
    std::vector<const void*> ids;
    std::vector<void*> objects;

    // Static because attachObject() takes a plain function pointer; the cookie carries the
    // instance to record into.
    static void run(const void* id, void* object, void* cookie) {
        auto* self = static_cast<Cleanup*>(cookie);
        self->ids.push_back(id);
        self->objects.push_back(object);
    }
};

TEST(BBinderObjects, AttachFindDetachAndCleanupOnDestruction) {
    // Objects are keyed by the address of the id, not by its value, so the ids need to be distinct
    // variables.
    static const int kKeptId = 1;
    static const int kDetachedId = 2;
    int kept = 1, detached = 2;
    Cleanup cleanup;
    {
        // This is the only strong reference, so the end of the block destroys the binder and runs
        // the cleanup. What the cleanup touches is declared outside and is still alive then.
        sp<BBinder> binder = new BBinder();
        EXPECT_EQ(nullptr, binder->findObject(&kKeptId));
        binder->attachObject(&kKeptId, &kept, &cleanup, &Cleanup::run);
        binder->attachObject(&kDetachedId, &detached, &cleanup, &Cleanup::run);
        EXPECT_EQ(&kept, binder->findObject(&kKeptId));
        EXPECT_EQ(&detached, binder->findObject(&kDetachedId));

        binder->detachObject(&kDetachedId);
        EXPECT_EQ(nullptr, binder->findObject(&kDetachedId));
        EXPECT_EQ(&kept, binder->findObject(&kKeptId));
        EXPECT_TRUE(cleanup.ids.empty());  // detaching does not clean up
    }
    // Exactly one entry: the object still attached was cleaned up, and the detached one was left
    // out for good.
    EXPECT_EQ(std::vector<const void*>{&kKeptId}, cleanup.ids);
    EXPECT_EQ(std::vector<void*>{&kept}, cleanup.objects);
}

// ------------------------------------------------------------------------------------------------
// Interfaces

TEST(Interface, LocalObjectIsFoundByItsDescriptorOnly) {
    sp<BnAdder> local = new BnAdder();
    // BnAdder has several bases, so the cast picks its IAdder part, the pointer that the lookup
    // returns.
    EXPECT_EQ(static_cast<IAdder*>(local.get()),
              local->queryLocalInterface(IAdder::descriptor).get());
    EXPECT_EQ(nullptr, local->queryLocalInterface(String16("zelk.test.IOther")));
    // One character short of the real descriptor, so a lookup that accepted a prefix would fail
    // here.
    EXPECT_EQ(nullptr, local->queryLocalInterface(String16("zelk.test.IAdde")));

    // asInterface hands back the object itself, so calls skip the parcels.
    sp<IAdder> cast = interface_cast<IAdder>(sp<IBinder>(local));
    EXPECT_EQ(static_cast<IAdder*>(local.get()), cast.get());
    // Covers asBinder() for a strong pointer, and the next line for a raw one; both must lead back
    // to the same binder.
    EXPECT_EQ(sp<IBinder>(local), IInterface::asBinder(cast));
    EXPECT_EQ(sp<IBinder>(local), IInterface::asBinder(cast.get()));
    EXPECT_EQ(nullptr, interface_cast<IAdder>(sp<IBinder>()));
    EXPECT_EQ(nullptr, IInterface::asBinder(static_cast<const IInterface*>(nullptr)));
}

TEST(Interface, ProxyCallsGoThroughTransact) {
    sp<RawAdder> remote = new RawAdder();
    sp<IAdder> proxy = interface_cast<IAdder>(sp<IBinder>(remote));
    ASSERT_NE(nullptr, proxy);
    // This null is why the cast above built a proxy: RawAdder derives from plain BBinder and
    // offers no local interface.
    EXPECT_EQ(nullptr, remote->queryLocalInterface(IAdder::descriptor));
    EXPECT_EQ(42, proxy->add(40, 2));
    EXPECT_EQ(0u, remote->requestPosition);
    EXPECT_EQ(sp<IBinder>(remote), IInterface::asBinder(proxy));

    // The same proxy class over a local BnAdder speaks the same protocol.
    sp<IBinder> local = new BnAdder();
    // Built directly, since interface_cast would return the BnAdder itself and no parcel would be
    // used.
    sp<IAdder> overLocal = new BpAdder(local);
    EXPECT_EQ(7, overLocal->add(3, 4));
}

// ------------------------------------------------------------------------------------------------
// Proxy lifetime

TEST(ProxyLifetime, RemoteLivesExactlyAsLongAsTheProxy) {
    // Declared ahead of the proxy, so it is destroyed after it and the count in ~RawAdder() stays
    // valid even if an assertion leaves the test early.
    std::atomic<int> destroyed{0};
    // Does not keep the remote alive. Each promote() below makes a temporary strong reference that
    // ends with its statement, so checking does not prolong the lifetime either.
    wp<IBinder> weakRemote;
    sp<IAdder> proxy;
    {
        sp<IBinder> remote = new RawAdder(&destroyed);
        weakRemote = remote;
        proxy = interface_cast<IAdder>(remote);
    }
    // Only the proxy holds the remote now.
    EXPECT_NE(nullptr, weakRemote.promote());
    EXPECT_EQ(0, destroyed.load());
    EXPECT_EQ(3, proxy->add(1, 2));

    // This adds a reference to the proxy, not to the remote. The proxy's own reference to the
    // remote goes only when the proxy is destroyed, at copy.clear().
    sp<IAdder> copy = proxy;
    proxy.clear();
    EXPECT_NE(nullptr, weakRemote.promote());  // a second strong reference keeps it
    EXPECT_EQ(0, destroyed.load());

    copy.clear();
    EXPECT_EQ(nullptr, weakRemote.promote());
    EXPECT_EQ(1, destroyed.load());
}

TEST(ProxyLifetime, ManyProxiesShareOneRemote) {
    std::atomic<int> destroyed{0};
    sp<IBinder> remote = new RawAdder(&destroyed);
    wp<IBinder> weakRemote = remote;
    std::vector<sp<IAdder>> proxies;
    // RawAdder has no local interface, so each cast makes a new proxy with its own strong
    // reference to the remote.
    for (int i = 0; i < 8; ++i) proxies.push_back(interface_cast<IAdder>(remote));
    remote.clear();
    // Drops seven of the eight proxies; the one left must be enough to hold the remote.
    proxies.resize(1);
    EXPECT_NE(nullptr, weakRemote.promote());
    proxies.clear();
    EXPECT_EQ(nullptr, weakRemote.promote());
    // One destruction, not eight: the proxies share the remote, and only the last to go releases
    // it.
    EXPECT_EQ(1, destroyed.load());
}

}  // namespace
