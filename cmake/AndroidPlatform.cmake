# Locates the Android platform that Debian packages for Linux (headers and libraries from the
# android-* packages) and Android 10's own binder headers, and exposes them as imported targets:
#   android::headers   the platform include tree, as system headers
#   android::utils     libutils
#   android::log       liblog
#   android::base      libbase
#   android::cutils    libcutils

function(_android_require_header var header package)
    find_path(${var} NAMES ${header} PATH_SUFFIXES android)
    if(NOT ${var})
        message(FATAL_ERROR "Android header <${header}> not found: install the Debian package "
                            "'${package}' (scripts/setup.sh does this).")
    endif()
endfunction()

function(_android_require_library target name package)
    find_library(ANDROID_${name}_LIBRARY NAMES ${name} PATH_SUFFIXES android)
    if(NOT ANDROID_${name}_LIBRARY)
        message(FATAL_ERROR "Android library lib${name} not found: install the Debian package "
                            "'${package}' (scripts/setup.sh does this).")
    endif()
    add_library(android::${target} SHARED IMPORTED GLOBAL)
    set_target_properties(android::${target} PROPERTIES
        IMPORTED_LOCATION "${ANDROID_${name}_LIBRARY}"
        INTERFACE_LINK_LIBRARIES android::headers)
endfunction()

# Android 10's frameworks/native (API 29, the device's platform), which scripts/setup.sh fetches.
# Its binder headers serve every build: Debian's binder headers come from a later snapshot whose
# IServiceManager and meta-interface differ from what a device of this API level runs.
set(ZELK_ANDROID_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/.cache/frameworks-native" CACHE PATH
    "Android 10's frameworks/native source tree (android-platform-frameworks-native 10.0.0+r36)")
set(ANDROID_BINDER_INCLUDE_DIR "${ZELK_ANDROID_SOURCE_DIR}/libs/binder/include")
if(NOT EXISTS "${ANDROID_BINDER_INCLUDE_DIR}/binder/IInterface.h")
    message(FATAL_ERROR "Android 10's binder headers not found in ${ANDROID_BINDER_INCLUDE_DIR}: "
                        "run scripts/setup.sh (or scripts/fetch/android-source.sh), or set "
                        "ZELK_ANDROID_SOURCE_DIR.")
endif()
_android_require_header(ANDROID_UTILS_INCLUDE_DIR utils/RefBase.h android-libutils-dev)
_android_require_header(ANDROID_LOG_INCLUDE_DIR log/log.h android-liblog-dev)
_android_require_header(ANDROID_CUTILS_INCLUDE_DIR cutils/properties.h android-libcutils-dev)
_android_require_header(ANDROID_BASE_INCLUDE_DIR android-base/properties.h android-libbase-dev)

add_library(android::headers INTERFACE IMPORTED GLOBAL)
list(REMOVE_DUPLICATES ANDROID_BINDER_INCLUDE_DIR)
set_target_properties(android::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES
        "${ANDROID_BINDER_INCLUDE_DIR};${ANDROID_UTILS_INCLUDE_DIR};${ANDROID_LOG_INCLUDE_DIR};${ANDROID_CUTILS_INCLUDE_DIR};${ANDROID_BASE_INCLUDE_DIR}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
        "${ANDROID_BINDER_INCLUDE_DIR};${ANDROID_UTILS_INCLUDE_DIR};${ANDROID_LOG_INCLUDE_DIR};${ANDROID_CUTILS_INCLUDE_DIR};${ANDROID_BASE_INCLUDE_DIR}"
    # The platform headers were written against libc++, whose headers pull in <memory> and
    # <limits> transitively; libstdc++ does not, and binder/Parcel.h relies on both.
    INTERFACE_COMPILE_OPTIONS "SHELL:-include memory;SHELL:-include limits")

_android_require_library(utils utils android-libutils-dev)
_android_require_library(log log android-liblog-dev)
_android_require_library(base base android-libbase-dev)
_android_require_library(cutils cutils android-libcutils-dev)
