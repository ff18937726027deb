// A module that uses the service's interface itself: it includes only IZelksvc.h, whose own
// includes must come through the library's exported headers.
#include <IZelksvc.h>

// The service's temperatures, or none when it is not registered.
std::vector<float> zelksvcTemperatures() {
    android::sp<IZelksvc> service = getZelkServ();
    if (service == nullptr) {
        return {};
    }
    return service->getTemperatureValues();
}
