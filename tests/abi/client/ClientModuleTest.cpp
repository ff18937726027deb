// A module of the product, built apart from libzelksvc from its public header and the platform
// alone, and linked against the shared library: what it needs of the library's exported ABI.
//  - the client path: getZelkServ() and both operations through the sp<IZelksvc> it returns;
//  - a local implementation (BnInterface<IZelksvc>) defined here, which needs the exported
//    vtable, VTT, constructors, destructors and destructor thunks, and the typeinfo where the
//    library is built with RTTI;
//  - what its two destructor slots do when called as a module calls them.
// The order of the virtual slots is the ABI baseline's (tests/abi/baseline), which abidiff
// holds every build to.

#include <dlfcn.h>
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <binder/IInterface.h>
#include <hostservicemanager/HostServiceManager.h>
#include <utils/String16.h>
#include <utils/String8.h>

#include "IZelksvc.h"
#include "NoSanitizeFunction.h"
#include "RecordingZelkService.h"

namespace {

using android::BBinder;
using android::IBinder;
using android::IInterface;
using android::sp;
using android::String16;
using android::String8;
using zelkabi::AppInfo;
using zelkabi::RecordingZelkService;

// The destructor slots of IZelksvc's vtable, first as in every class with a virtual destructor.
enum Slot {
    kCompleteDestructor = 0,
    kDeletingDestructor,
};

// A local implementation, as a module publishing the service would write it.
class ClientZelksvc : public android::BnInterface<IZelksvc> {
  public:
    explicit ClientZelksvc(bool* destroyed = nullptr) : mDestroyed(destroyed) {}
    ~ClientZelksvc() override {
        if (mDestroyed != nullptr) *mDestroyed = true;
    }

    void setAppInfo(unsigned int pid, String8 pkg_name, String8 ver) override {
        received.push_back(AppInfo{static_cast<int32_t>(pid), pkg_name.c_str(), ver.c_str()});
    }
    std::vector<float> getTemperatureValues() override { return {20.5f, 21.5f}; }

    std::vector<AppInfo> received;

  private:
    bool* const mDestroyed;
};

void* const* vtableOf(const IZelksvc* object) {
    return *reinterpret_cast<void* const* const*>(object);
}

class ClientModule : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        service = new RecordingZelkService();
        ASSERT_EQ(android::host::installServiceManager()->addService(String16(kZelkServiceName),
                                                                     service),
                  android::NO_ERROR);
    }

    static sp<RecordingZelkService> service;
};

sp<RecordingZelkService> ClientModule::service;

TEST_F(ClientModule, CallsBothOperationsThroughTheService) {
    sp<IZelksvc> zelk = getZelkServ();
    ASSERT_NE(zelk, nullptr);
    EXPECT_EQ(String8(zelk->getInterfaceDescriptor()), String8("Zelksvc"));

    zelk->setAppInfo(4321, String8("com.example.client"), String8("7.1"));
    EXPECT_EQ(service->received(), (std::vector<AppInfo>{{4321, "com.example.client", "7.1"}}));

    service->setTemperatures({36.5f, -4.25f});
    EXPECT_EQ(zelk->getTemperatureValues(), (std::vector<float>{36.5f, -4.25f}));
}

TEST(ClientImplementation, IsFoundByTheLibraryAsALocalObject) {
    sp<ClientZelksvc> local = new ClientZelksvc();
    sp<IZelksvc> intf = IZelksvc::asInterface(local);
    ASSERT_EQ(intf.get(), static_cast<IZelksvc*>(local.get()));
    EXPECT_EQ(IInterface::asBinder(intf), sp<IBinder>(local));

    intf->setAppInfo(5, String8("pkg"), String8("2"));
    EXPECT_EQ(local->received, (std::vector<AppInfo>{{5, "pkg", "2"}}));
    EXPECT_EQ(intf->getTemperatureValues(), (std::vector<float>{20.5f, 21.5f}));
}

// Built with RTTI only (the x86-64 builds): with Soong's default -fno-rtti, as on a device, neither
// this module nor the library has type information.
#if defined(__GXX_RTTI)
void* librarySymbol(const char* name) {
    void* address = dlsym(RTLD_DEFAULT, name);
    EXPECT_NE(address, nullptr) << name << ": " << dlerror();
    return address;
}

TEST(ClientImplementation, TypeInformationCrossesTheModules) {
    sp<ClientZelksvc> local = new ClientZelksvc();
    IInterface* as_interface = local.get();
    EXPECT_EQ(dynamic_cast<IZelksvc*>(as_interface), static_cast<IZelksvc*>(local.get()));
    EXPECT_EQ(dynamic_cast<BBinder*>(as_interface), static_cast<BBinder*>(local.get()));
    const IZelksvc& as_zelksvc = *local;
    EXPECT_EQ(typeid(as_zelksvc), typeid(ClientZelksvc));
    // The typeinfo this module names is the library's.
    EXPECT_EQ(static_cast<const void*>(&typeid(IZelksvc)), librarySymbol("_ZTI8IZelksvc"));
}
#endif

TEST(ClientImplementation, IsDestroyedWithItsLastReference) {
    bool destroyed = false;
    sp<IZelksvc> intf = new ClientZelksvc(&destroyed);
    android::wp<IZelksvc> weak = intf;
    intf.clear();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(weak.promote(), nullptr);
}

// Calls a destructor slot as a module built against the header does: by its index.
ZELK_NO_SANITIZE_FUNCTION void callDestructorSlot(IZelksvc* object, Slot slot) {
    reinterpret_cast<void (*)(IZelksvc*)>(vtableOf(object)[slot])(object);
}

// An implementation destroyed without sp, which therefore takes weak lifetime, and which notes
// when its storage is freed.
class UnownedClientZelksvc : public ClientZelksvc {
  public:
    explicit UnownedClientZelksvc(bool* destroyed) : ClientZelksvc(destroyed) {
        extendObjectLifetime(OBJECT_LIFETIME_WEAK);
    }
    static void operator delete(void* storage) {
        freed = true;
        ::operator delete(storage);
    }
    static bool freed;
};

bool UnownedClientZelksvc::freed = false;

TEST(VirtualSlots, DestructorSlotsDestroyAndThenFree) {
    bool destroyed = false;
    UnownedClientZelksvc::freed = false;
    // Storage of the test's own, on the heap: Android 14's RefBase aborts on an object that
    // lives on the stack.
    void* storage = ::operator new(sizeof(UnownedClientZelksvc));
    callDestructorSlot(new (storage) UnownedClientZelksvc(&destroyed), kCompleteDestructor);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(UnownedClientZelksvc::freed);
    ::operator delete(storage);

    destroyed = false;
    callDestructorSlot(new UnownedClientZelksvc(&destroyed), kDeletingDestructor);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(UnownedClientZelksvc::freed);
}

}  // namespace
