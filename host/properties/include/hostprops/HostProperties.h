/*
 * Host-only controls of the property store behind property_get()/property_set().
 *
 * Seeding: when the environment variable ZELK_HOST_PROPERTIES names a file, its lines are loaded
 * into the store once, before the first property_get() or property_set() of the process. Each
 * line is `key=value`; blank lines and lines starting with `#` are skipped, white space around
 * the key and the value is dropped, and a later line wins over an earlier one.
 */
#pragma once

#include <stddef.h>

#include <string>

namespace android {
namespace host {

// Number of property_get() calls so far in this process.
size_t propertyGetCount();

// Loads `key=value` lines from `path` into the store (format above). The file is checked whole
// before anything is stored: when it cannot be read, or a line has no `=` or an empty key,
// nothing is loaded and the result is false, with the reason in `*error` when `error` is not
// null.
bool loadPropertiesFile(const char* path, std::string* error);

}  // namespace host
}  // namespace android
