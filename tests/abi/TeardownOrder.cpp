// The library's statics at exit: a default implementation is destroyed before the descriptor it
// may still read. main() installs one whose destructor checks the descriptor, then returns; the
// ctest entry expects the marker line.
//
// The descriptor is a static string whose text outlives its destructor, so reading it cannot
// show the order. This program's own __cxa_atexit comes first in symbol lookup, so the library's
// registrations pass through it, and the descriptor's destructor is wrapped to note that it ran.

#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string_view>
#include <vector>

#include "DefaultImpl.h"
#include "IZelksvc.h"

namespace {

using ExitFunction = void (*)(void*);

ExitFunction gDescriptorDestructor = nullptr;
bool gDescriptorDestroyed = false;

void destroyDescriptor(void* object) {
    gDescriptorDestroyed = true;
    gDescriptorDestructor(object);
}

[[noreturn]] void fail(const char* why) {
    printf("teardown: FAILED: %s\n", why);
    fflush(stdout);
    _exit(1);
}

class DescriptorReadingZelksvc : public IZelksvc {
  public:
    // Owned by a unique_ptr, never by sp.
    DescriptorReadingZelksvc() { extendObjectLifetime(OBJECT_LIFETIME_WEAK); }

    ~DescriptorReadingZelksvc() override {
        if (gDescriptorDestroyed) fail("the descriptor was destroyed before the default impl");
        const android::String16& descriptor = IZelksvc::descriptor;
        const std::u16string_view text(static_cast<const char16_t*>(descriptor),
                                       descriptor.size());
        if (text != u"Zelksvc") {
            fail("the descriptor no longer reads \"Zelksvc\"");
        }
        fputs("teardown: descriptor intact\n", stdout);
        fflush(stdout);
    }

    void setAppInfo(unsigned int, android::String8, android::String8) override {}
    std::vector<float> getTemperatureValues() override { return {}; }

  protected:
    android::IBinder* onAsBinder() override { return nullptr; }
};

}  // namespace

// Registers the destructors of static objects, the library's included (on Arm through
// libstdc++'s __aeabi_atexit).
extern "C" int __cxa_atexit(ExitFunction function, void* object, void* dso) {
    using Register = int (*)(ExitFunction, void*, void*);
    static const Register next = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "__cxa_atexit"));
    if (object == &IZelksvc::descriptor && gDescriptorDestructor == nullptr) {
        gDescriptorDestructor = function;
        function = destroyDescriptor;
    }
    return next(function, object, dso);
}

int main() {
    if (gDescriptorDestructor == nullptr) fail("the descriptor's destructor was not registered");
    if (!IZelksvc::setDefaultImpl(zelktest::makeDefaultImpl<DescriptorReadingZelksvc>())) {
        fail("setDefaultImpl refused the default impl");
    }
    return 0;
}
