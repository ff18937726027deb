/*
 * property_get()/property_set() for the host, over libbase's in-process property store.
 *
 * The contract is the device's: values are at most PROPERTY_VALUE_MAX - 1 bytes and always
 * NUL-terminated, an unset or empty property reads as the default, and property_set() refuses
 * values that would not fit (except for read-only "ro." properties, as on the device).
 */

#define LOG_TAG "HostProperties"

#include <cutils/properties.h>
#include <hostprops/HostProperties.h>

#include <android-base/properties.h>
#include <log/log.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <utility>
#include <vector>

namespace android {
namespace host {

namespace {

std::atomic<size_t> gGetCount{0};

std::string trim(const std::string& text) {
    const char* kSpace = " \t\r\n";
    const size_t begin = text.find_first_not_of(kSpace);
    if (begin == std::string::npos) return std::string();
    const size_t end = text.find_last_not_of(kSpace);
    return text.substr(begin, end - begin + 1);
}

bool storeFile(const char* path, std::string* error) {
    std::ifstream in(path != nullptr ? path : "");
    if (!in) {
        if (error != nullptr) *error = std::string("cannot open ") + (path ? path : "(null)");
        return false;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    std::string line;
    for (size_t number = 1; std::getline(in, line); ++number) {
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        const size_t eq = content.find('=');
        const std::string key =
                eq == std::string::npos ? std::string() : trim(content.substr(0, eq));
        if (key.empty()) {
            if (error != nullptr) {
                *error = std::string(path) + ":" + std::to_string(number) +
                         ": expected key=value, got \"" + content + "\"";
            }
            return false;
        }
        entries.emplace_back(key, trim(content.substr(eq + 1)));
    }
    if (in.bad()) {
        if (error != nullptr) *error = std::string("cannot read ") + path;
        return false;
    }
    for (const auto& [key, value] : entries) base::SetProperty(key, value);
    return true;
}

// Loads the file named by ZELK_HOST_PROPERTIES, once, before the store is first used.
void seedOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* path = getenv("ZELK_HOST_PROPERTIES");
        if (path == nullptr || *path == '\0') return;
        std::string error;
        if (!storeFile(path, &error)) ALOGE("ZELK_HOST_PROPERTIES: %s", error.c_str());
    });
}

}  // namespace

size_t propertyGetCount() {
    return gGetCount.load();
}

bool loadPropertiesFile(const char* path, std::string* error) {
    seedOnce();  // so that an explicit load wins over the environment's file
    return storeFile(path, error);
}

}  // namespace host
}  // namespace android

using android::host::seedOnce;

extern "C" int property_get(const char* key, char* value, const char* default_value) {
    android::host::gGetCount.fetch_add(1);
    if (value == nullptr) return -1;
    seedOnce();
    // libbase reads an empty value as unset, which is what selects the default here.
    const std::string stored = key != nullptr ? android::base::GetProperty(key, "") : "";
    const char* source = !stored.empty() ? stored.c_str()
                         : default_value != nullptr ? default_value
                                                    : "";
    const size_t len = strnlen(source, PROPERTY_VALUE_MAX - 1);
    memcpy(value, source, len);
    value[len] = '\0';
    return static_cast<int>(len);
}

extern "C" int property_set(const char* key, const char* value) {
    if (key == nullptr || *key == '\0') return -1;
    seedOnce();
    if (value == nullptr) value = "";
    if (strlen(value) >= PROPERTY_VALUE_MAX && strncmp(key, "ro.", 3) != 0) return -1;
    return android::base::SetProperty(key, value) ? 0 : -1;
}
