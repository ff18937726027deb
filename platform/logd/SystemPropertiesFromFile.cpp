// Stands in for bionic's system property area in logd, logcat and the device liblog: there is no
// property service off a device. The properties are read once from the file named by
// ZELK_PROPERTY_FILE (KEY=VALUE lines, '#' comments); without it every property is unset, which
// the platform reads as each property's default. Nothing here changes after that first read, so
// every serial stays 1 and setting a property is refused.

#include <sys/_system_properties.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

struct prop_info {
    std::string name;
    std::string value;
};

namespace {

const std::vector<prop_info>& properties() {
    static std::vector<prop_info>* loaded = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        loaded = new std::vector<prop_info>;
        const char* path = getenv("ZELK_PROPERTY_FILE");
        FILE* file = path != nullptr ? fopen(path, "re") : nullptr;
        if (file == nullptr) return;
        char line[PROP_NAME_MAX + PROP_VALUE_MAX + 2];
        while (fgets(line, sizeof(line), file) != nullptr) {
            line[strcspn(line, "\r\n")] = '\0';
            const char* eq = strchr(line, '=');
            if (line[0] == '#' || eq == nullptr || eq == line) continue;
            std::string value(eq + 1);
            if (value.size() >= PROP_VALUE_MAX) continue;  // the device's limit
            loaded->push_back({std::string(line, eq - line), value});
        }
        fclose(file);
    });
    return *loaded;
}

}  // namespace

const prop_info* __system_property_find(const char* name) {
    for (const prop_info& info : properties()) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

int __system_property_read(const prop_info* pi, char* name, char* value) {
    if (name != nullptr) snprintf(name, PROP_NAME_MAX, "%s", pi->name.c_str());
    snprintf(value, PROP_VALUE_MAX, "%s", pi->value.c_str());
    return static_cast<int>(pi->value.size());
}

void __system_property_read_callback(const prop_info* pi,
                                     void (*callback)(void*, const char*, const char*, uint32_t),
                                     void* cookie) {
    callback(cookie, pi->name.c_str(), pi->value.c_str(), __system_property_serial(pi));
}

int __system_property_get(const char* name, char* value) {
    const prop_info* pi = __system_property_find(name);
    if (pi == nullptr) {
        value[0] = '\0';
        return 0;
    }
    return __system_property_read(pi, nullptr, value);
}

int __system_property_set(const char*, const char*) {
    return -1;
}

uint32_t __system_property_serial(const prop_info*) {
    return 1;
}

uint32_t __system_property_area_serial() {
    return 1;
}

int __system_property_foreach(void (*propfn)(const prop_info*, void*), void* cookie) {
    for (const prop_info& info : properties()) propfn(&info, cookie);
    return 0;
}
