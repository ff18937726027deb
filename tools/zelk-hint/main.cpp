// zelk-hint: plays the performance-hint host on Linux.
//
// It sets up the host platform (system properties and, unless told otherwise, an in-process
// "zelksvc" service that prints each transaction), loads libzelksvc.so with dlopen, resolves
// perf_hint_zelk by its unmangled name and calls it for each package-info argument.

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include <binder/IServiceManager.h>
#include <cutils/properties.h>
#include <utils/String16.h>

#ifdef ZELK_HOST_SERVICE_MANAGER
#include <hostservicemanager/HostServiceManager.h>
#endif

#include "IZelksvc.h"
#include "PrintingZelkService.h"
#include "TemperatureList.h"
#include "ToolOptions.h"
#include "ZelkHintUsage.h"

namespace {

constexpr char kSampleInfo[] = "com.example.app/com.example.app:ui/1.0/1234";
constexpr char kSwitchProperty[] = "ro.vendor.zelk.enable";
constexpr char kProgram[] = "zelk-hint";

using PerfHintFn = int (*)(intptr_t, const char*);
using GetZelkServFn = android::sp<IZelksvc> (*)();

void printUsage(FILE* out) {
    fputs(kUsage, out);
}

struct Options {
    std::vector<std::pair<std::string, std::string>> properties;
    bool publish_service = true;
    bool query_temperatures = false;
    std::vector<float> temperatures;
    std::string library = "libzelksvc.so";
    std::vector<std::string> infos;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    if (argc == 1) {
        options.properties.emplace_back(kSwitchProperty, "true");
        options.infos.push_back(kSampleInfo);
        return options;
    }
    enum { kEnable = 1, kProperty, kNoService, kTemperatures, kLibrary };
    static const option kLongOptions[] = {
            {"help", no_argument, nullptr, 'h'},
            {"enable", no_argument, nullptr, kEnable},
            {"property", required_argument, nullptr, kProperty},
            {"no-service", no_argument, nullptr, kNoService},
            {"temperatures", required_argument, nullptr, kTemperatures},
            {"library", required_argument, nullptr, kLibrary},
            {nullptr, 0, nullptr, 0},
    };
    std::string name;
    for (int opt; (opt = nextOption(kProgram, argc, argv, kLongOptions, &name)) != -1;) {
        const std::string value = optarg != nullptr ? optarg : "";
        switch (opt) {
            case 'h':
                printUsage(stdout);
                exit(0);
            case kEnable:
                options.properties.emplace_back(kSwitchProperty, "true");
                break;
            case kProperty: {
                const size_t equals = value.find('=');
                if (equals == 0 || equals == std::string::npos) {
                    usageError(kProgram, "'--property' wants KEY=VALUE, got '" + value + "'");
                }
                options.properties.emplace_back(value.substr(0, equals), value.substr(equals + 1));
                break;
            }
            case kNoService:
                options.publish_service = false;
                break;
            case kTemperatures:
                options.temperatures = temperatureOption(kProgram, value);
                options.query_temperatures = true;
                break;
            case kLibrary:
                options.library = value;
                break;
        }
    }
    // getopt_long moves the package-info operands behind the options, in their order, and
    // stops at "--".
    for (int i = optind; i < argc; ++i) options.infos.push_back(argv[i]);
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    // Line by line, so that what this prints and what goes to stderr (the library's log, a
    // failure to load it) keep their order in a log or a pipe too.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const Options options = parseOptions(argc, argv);
#ifdef ZELK_HOST_SERVICE_MANAGER
    android::host::installServiceManager();
#endif

    for (const auto& [key, value] : options.properties) {
        if (property_set(key.c_str(), value.c_str()) != 0) {
            fprintf(stderr, "zelk-hint: cannot set property %s\n", key.c_str());
            return 1;
        }
        printf("[host] property %s=%s\n", key.c_str(), value.c_str());
    }
    if (options.publish_service) {
        android::defaultServiceManager()->addService(
                android::String16(kZelkServiceName),
                new PrintingZelkService(stdout, options.temperatures));
        printf("[host] published service \"%s\"\n", kZelkServiceName);
    }

    void* library = dlopen(options.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        fprintf(stderr, "zelk-hint: cannot load %s: %s\n", options.library.c_str(), dlerror());
        return 1;
    }
    auto perf_hint = reinterpret_cast<PerfHintFn>(dlsym(library, "perf_hint_zelk"));
    if (perf_hint == nullptr) {
        fprintf(stderr, "zelk-hint: %s has no perf_hint_zelk: %s\n", options.library.c_str(),
                dlerror());
        return 1;
    }

    for (const std::string& info : options.infos) {
        fflush(stdout);
        const int result = perf_hint(0, info.c_str());
        printf("[host] perf_hint_zelk(\"%s\") = %d\n", info.c_str(), result);
    }

    if (options.query_temperatures) {
        // getZelkServ() is a C++ function: its symbol carries the mangled name.
        auto get_service = reinterpret_cast<GetZelkServFn>(dlsym(library, "_Z11getZelkServv"));
        if (get_service == nullptr) {
            fprintf(stderr, "zelk-hint: %s has no getZelkServ()\n", options.library.c_str());
            return 1;
        }
        fflush(stdout);
        android::sp<IZelksvc> service = get_service();
        if (service == nullptr) {
            printf("[host] getZelkServ() = null\n");
        } else {
            const std::vector<float> values = service->getTemperatureValues();
            printf("[host] getTemperatureValues() = [");
            for (size_t i = 0; i < values.size(); ++i) printf("%s%g", i ? ", " : "", values[i]);
            printf("]\n");
        }
    }
    fflush(stdout);
    return 0;
}
