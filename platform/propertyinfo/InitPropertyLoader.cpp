/*
 * init-property-loader: Android 10's init loading the boot property files, for the binder VM.
 *
 * Its steps are those of init/property_service.cpp (system/core r36), in its order:
 * CreateSerializedPropertyInfo, property_load_boot_defaults, load_properties_from_file,
 * LoadProperties and CheckPermissions. The parts of init that build apart from it are Android's
 * own: property_contexts parsed and serialized by libpropertyinfoserializer, looked up by
 * libpropertyinfoparser, values checked by init/property_type.cpp's CheckType, and the SELinux
 * check made by libselinux's selinux_check_access against the loaded policy. What init does with
 * an accepted property (bionic's property area) is the VM's property store here: STORE gets one
 * `key=value` line per property, which host/properties seeds a host process from
 * (ZELK_HOST_PROPERTIES).
 *
 * Run it as init (u:r:init:s0): the lines of a file under /vendor or /odm are checked in
 * vendor_init's context, the others in init's, and a refused line is logged as init logs it.
 *
 *   init-property-loader STORE
 */

#include <ctype.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <android-base/file.h>
#include <android-base/logging.h>
#include <android-base/stringprintf.h>
#include <android-base/strings.h>
#include <property_info_parser/property_info_parser.h>
#include <property_info_serializer/property_info_serializer.h>
#include <property_type.h>
#include <selinux/selinux.h>

using android::base::ReadFileToString;
using android::base::StartsWith;
using android::base::WriteStringToFile;
using android::init::CheckType;
namespace propinfo = android::properties;

namespace {

// init/subcontext.cpp's contexts and the paths loaded in vendor_init's.
const std::string kInitContext = "u:r:init:s0";
const std::string kVendorContext = "u:r:vendor_init:s0";
const char* const kPathsAndContexts[][2] = {
        {"/vendor", kVendorContext.c_str()},
        {"/odm", kVendorContext.c_str()},
};
// The vendor's Android version (init/selinux.cpp reads it from plat_sepolicy_vers.txt): the
// VM's vendor half is Android 10's, and from P on, vendor files load as vendor_init.
constexpr int kVendorApiLevel = 29;
constexpr int kApiLevelP = 28;
constexpr int kApiLevelQ = 29;
constexpr size_t kPropValueMax = 92;  // bionic's PROP_VALUE_MAX
constexpr char kPropertyInfoPath[] = "/dev/__properties__/property_info";

propinfo::PropertyInfoAreaFile gPropertyInfoArea;

// What init hands selinux_check_access for its audit callback (see main).
struct PropertyAuditData {
    const char* name;
    pid_t pid;
};

// init/util.cpp's IsLegalPropertyName: letters, digits and "._-@:", no leading, trailing or
// doubled dot.
bool IsLegalPropertyName(const std::string& name) {
    if (name.empty() || name.front() == '.' || name.back() == '.') return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '.') {
            if (name[i - 1] == '.') return false;
            continue;
        }
        if (isalnum(static_cast<unsigned char>(c)) || strchr("_-@:", c) != nullptr) continue;
        return false;
    }
    return true;
}

// init's SelinuxKlogCallback logs libselinux's lines (the avc denials among them) under the tag
// "selinux"; init's log is the kernel's, this one's is stderr.
int SelinuxLogCallback(int type, const char* fmt, ...) {
    android::base::LogSeverity severity = android::base::ERROR;
    if (type == SELINUX_WARNING) {
        severity = android::base::WARNING;
    } else if (type == SELINUX_INFO) {
        severity = android::base::INFO;
    }
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    const int length = vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    if (length <= 0) return 0;
    if (buf[strlen(buf) - 1] == '\n') buf[strlen(buf) - 1] = '\0';
    android::base::StderrLogger(android::base::MAIN, severity, "selinux",
                                android::base::Basename(__FILE__).c_str(), __LINE__, buf);
    return 0;
}

bool LoadPropertyInfoFromFile(const std::string& filename,
                              std::vector<propinfo::PropertyInfoEntry>* property_infos) {
    std::string contents;
    if (!ReadFileToString(filename, &contents)) {
        PLOG(ERROR) << "Could not read properties from '" << filename << "'";
        return false;
    }
    std::vector<std::string> errors;
    propinfo::ParsePropertyInfoFile(contents, property_infos, &errors);
    for (const auto& error : errors) {
        LOG(ERROR) << "Could not read line from '" << filename << "': " << error;
    }
    return true;
}

// CreateSerializedPropertyInfo, the split-policy paths, then property_init's load of the result.
bool CreateSerializedPropertyInfo() {
    std::vector<propinfo::PropertyInfoEntry> property_infos;
    if (!LoadPropertyInfoFromFile("/system/etc/selinux/plat_property_contexts", &property_infos)) {
        return false;
    }
    LoadPropertyInfoFromFile("/vendor/etc/selinux/vendor_property_contexts", &property_infos);
    std::string serialized;
    std::string error;
    if (!propinfo::BuildTrie(property_infos, "u:object_r:default_prop:s0", "string", &serialized,
                             &error)) {
        LOG(ERROR) << "Unable to serialize property contexts: " << error;
        return false;
    }
    mkdir("/dev/__properties__", S_IRWXU | S_IXGRP | S_IXOTH);
    if (!WriteStringToFile(serialized, kPropertyInfoPath, 0444, 0, 0, false)) {
        PLOG(ERROR) << "Unable to write serialized property infos to file";
        return false;
    }
    return gPropertyInfoArea.LoadPath(kPropertyInfoPath);
}

bool CheckMacPerms(const std::string& name, const char* target_context,
                   const char* source_context) {
    if (target_context == nullptr || source_context == nullptr) return false;
    PropertyAuditData audit{name.c_str(), 1};
    return selinux_check_access(source_context, target_context, "property_service", "set",
                                &audit) == 0;
}

// CheckPermissions for a property file's line (LoadProperties has already dropped "ctl.").
bool CheckPermissions(const std::string& name, const std::string& value,
                      const std::string& source_context, std::string* error) {
    if (!IsLegalPropertyName(name)) {
        *error = "Illegal property name";
        return false;
    }
    const char* target_context = nullptr;
    const char* type = nullptr;
    gPropertyInfoArea->GetPropertyInfo(name.c_str(), &target_context, &type);
    if (!CheckMacPerms(name, target_context, source_context.c_str())) {
        *error = "SELinux permission check failed";
        return false;
    }
    if (type == nullptr || !CheckType(type, value)) {
        *error = android::base::StringPrintf(
                "Property type check failed, value doesn't match expected type '%s'",
                (type ?: "(null)"));
        return false;
    }
    return true;
}

bool LoadPropertiesFromFile(const std::string& filename, const std::string& filter,
                            std::map<std::string, std::string>* properties);

// LoadProperties: one `key=value` per line, "#" comments, `import FILE [FILTER]`, white space
// trimmed; a FILTER "ro.foo.*" is a prefix, otherwise an exact name. (init expands ${prop} in
// an import's file name; no file here uses that.)
void LoadProperties(const std::string& data, const std::string& filter,
                    const std::string& filename, std::map<std::string, std::string>* properties) {
    std::string context = kInitContext;
    if (kVendorApiLevel >= kApiLevelP) {
        for (const auto& [path_prefix, secontext] : kPathsAndContexts) {
            if (StartsWith(filename, path_prefix)) context = secontext;
        }
    }
    for (const std::string& raw : android::base::Split(data, "\n")) {
        const std::string line = android::base::Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (StartsWith(line, "import ") && filter.empty()) {
            const std::string rest = android::base::Trim(line.substr(7));
            const size_t space = rest.find(' ');
            const std::string file = rest.substr(0, space);
            const std::string key_filter =
                    space == std::string::npos ? "" : android::base::Trim(rest.substr(space));
            LoadPropertiesFromFile(file, key_filter, properties);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = android::base::Trim(line.substr(0, equals));
        const std::string value = android::base::Trim(line.substr(equals + 1));
        if (!filter.empty()) {
            if (filter.back() == '*') {
                if (!StartsWith(key, filter.substr(0, filter.size() - 1))) continue;
            } else if (key != filter) {
                continue;
            }
        }
        if (StartsWith(key, "ctl.") || key == "sys.powerctl" ||
            key == "selinux.restorecon_recursive") {
            LOG(ERROR) << "Ignoring disallowed property '" << key
                       << "' with special meaning in prop file '" << filename << "'";
            continue;
        }
        std::string error;
        if (CheckPermissions(key, value, context, &error)) {
            auto it = properties->find(key);
            if (it == properties->end()) {
                (*properties)[key] = value;
            } else if (it->second != value) {
                LOG(WARNING) << "Overriding previous 'ro.' property '" << key << "':'"
                             << it->second << "' with new value '" << value << "'";
                it->second = value;
            }
        } else {
            LOG(ERROR) << "Do not have permissions to set '" << key << "' to '" << value
                       << "' in property file '" << filename << "': " << error;
        }
    }
}

bool LoadPropertiesFromFile(const std::string& filename, const std::string& filter,
                            std::map<std::string, std::string>* properties) {
    std::string contents;
    if (!ReadFileToString(filename, &contents)) {
        // (init's wording; a missing file is no error, as on a device without that partition)
        PLOG(WARNING) << "Couldn't load property file '" << filename << "'";
        return false;
    }
    LoadProperties(contents, filter, filename, properties);
    return true;
}

// PropertySet's checks of a value, before it reaches the store.
bool PropertyValueFits(const std::string& name, const std::string& value, std::string* error) {
    if (value.size() >= kPropValueMax && !StartsWith(name, "ro.")) {
        *error = "Property value too long";
        return false;
    }
    if (mbstowcs(nullptr, value.c_str(), 0) == static_cast<size_t>(-1)) {
        *error = "Value is not a UTF8 encoded string";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    android::base::InitLogging(argv, android::base::StderrLogger);
    android::base::SetDefaultTag("init");
    if (argc != 2) {
        fprintf(stderr, "usage: init-property-loader STORE\n");
        return 2;
    }
    selinux_callback cb;
    cb.func_log = SelinuxLogCallback;
    selinux_set_callback(SELINUX_CB_LOG, cb);
    // (init installs its audit callback, which names the property in a denial, only when its
    // property service starts, after the boot property files are loaded)
    if (!CreateSerializedPropertyInfo()) {
        LOG(ERROR) << "Failed to load serialized property info file";
        return 1;
    }

    // property_load_boot_defaults: later files win over earlier ones.
    std::map<std::string, std::string> properties;
    if (!LoadPropertiesFromFile("/system/etc/prop.default", "", &properties)) {
        if (!LoadPropertiesFromFile("/prop.default", "", &properties)) {
            LoadPropertiesFromFile("/default.prop", "", &properties);
        }
    }
    LoadPropertiesFromFile("/system/build.prop", "", &properties);
    LoadPropertiesFromFile("/vendor/default.prop", "", &properties);
    LoadPropertiesFromFile("/vendor/build.prop", "", &properties);
    if (kVendorApiLevel >= kApiLevelQ) {
        LoadPropertiesFromFile("/odm/etc/build.prop", "", &properties);
    } else {
        LoadPropertiesFromFile("/odm/default.prop", "", &properties);
        LoadPropertiesFromFile("/odm/build.prop", "", &properties);
    }
    LoadPropertiesFromFile("/product/build.prop", "", &properties);
    LoadPropertiesFromFile("/product_services/build.prop", "", &properties);
    LoadPropertiesFromFile("/factory/factory.prop", "ro.*", &properties);

    std::string store;
    for (const auto& [name, value] : properties) {
        std::string error;
        if (!PropertyValueFits(name, value, &error)) {
            LOG(ERROR) << "Could not set '" << name << "' to '" << value
                       << "' while loading .prop files" << error;
            continue;
        }
        store += name + "=" + value + "\n";
    }
    if (!WriteStringToFile(store, argv[1])) {
        PLOG(ERROR) << "Unable to write the property store " << argv[1];
        return 1;
    }
    LOG(INFO) << "property store " << argv[1] << ": " << properties.size() << " properties";
    return 0;
}
