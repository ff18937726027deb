# The Android platform's lower half, and Android 10's own binder headers (Android 14's with
# ZELK_ANDROID_VERSION=14, cmake/AndroidPlatform14.cmake), as targets:
#   android::headers   the platform include tree, as system headers
#   android::utils     libutils
#   android::log       liblog
#   android::base      libbase
#   android::cutils    libcutils
# ZELK_SYSTEM_CORE picks where the four libraries come from:
#   debian   the android-* packages that Debian builds for Linux with gcc and libstdc++ (imported);
#   source   Android 10's system/core built here by platform/systemcore, from the source tree in
#            ZELK_SYSTEM_CORE_SOURCE_DIR, with this build's compiler and C++ library. The armhf
#            toolchain file (clang and libc++) makes it the default: there is no libc++ build of
#            the packages. A project built apart from that build (a client module) sets
#            ZELK_SYSTEM_CORE_LIBRARY_DIR to the folder of its liblog.so etc., imported from
#            there.

# android::utils, ::log, ::base and ::cutils imported from ZELK_SYSTEM_CORE_LIBRARY_DIR, the out/
# folder of BUILD (what the libraries come from, for the message when one is missing).
function(_android_import_system_core build)
    foreach(_name utils log base cutils)
        set(_file "${ZELK_SYSTEM_CORE_LIBRARY_DIR}/lib${_name}.so")
        if(NOT EXISTS "${_file}")
            message(FATAL_ERROR "${_file} not found: ZELK_SYSTEM_CORE_LIBRARY_DIR names the "
                                "out/ folder of ${build}.")
        endif()
        add_library(android::${_name} SHARED IMPORTED GLOBAL)
        set_target_properties(android::${_name} PROPERTIES IMPORTED_LOCATION "${_file}"
                              INTERFACE_LINK_LIBRARIES android::headers)
    endforeach()
endfunction()

# Android 14 has a module of its own; what follows is Android 10's.
if(ZELK_ANDROID_VERSION STREQUAL "14")
    include("${CMAKE_CURRENT_LIST_DIR}/AndroidPlatform14.cmake")
    return()
endif()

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
# Android 10's system/core, which scripts/setup.sh fetches in part: the libraries' source for a
# build from source, and in every build libprocessgroup's headers, which libcutils exports and
# Debian does not package (cutils/sched_policy.h forwards to them).
# Beside this module, so that a project built apart that includes it finds the same tree.
get_filename_component(_android_checkout "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(ZELK_SYSTEM_CORE_SOURCE_DIR "${_android_checkout}/build/.cache/system-core" CACHE PATH
    "Android 10's system/core source tree (android-platform-system-core 10.0.0+r36)")
if(NOT EXISTS "${ZELK_SYSTEM_CORE_SOURCE_DIR}/libprocessgroup/include/processgroup")
    message(FATAL_ERROR "Android 10's system/core not found in ${ZELK_SYSTEM_CORE_SOURCE_DIR}: "
                        "run scripts/setup.sh (or scripts/fetch/android-source.sh "
                        "system-core), or set ZELK_SYSTEM_CORE_SOURCE_DIR.")
endif()
if(NOT DEFINED ZELK_SYSTEM_CORE_DEFAULT)
    set(ZELK_SYSTEM_CORE_DEFAULT debian)
endif()
set(ZELK_SYSTEM_CORE "${ZELK_SYSTEM_CORE_DEFAULT}" CACHE STRING
    "Where liblog, libcutils, libutils and libbase come from: debian (packages) or source")
set_property(CACHE ZELK_SYSTEM_CORE PROPERTY STRINGS debian source)

if(ZELK_SYSTEM_CORE STREQUAL "debian")
    _android_require_header(ANDROID_UTILS_INCLUDE_DIR utils/RefBase.h android-libutils-dev)
    _android_require_header(ANDROID_LOG_INCLUDE_DIR log/log.h android-liblog-dev)
    _android_require_header(ANDROID_CUTILS_INCLUDE_DIR cutils/properties.h android-libcutils-dev)
    _android_require_header(ANDROID_BASE_INCLUDE_DIR android-base/properties.h android-libbase-dev)
    set(_android_include_dirs ${ANDROID_UTILS_INCLUDE_DIR} ${ANDROID_LOG_INCLUDE_DIR}
                              ${ANDROID_CUTILS_INCLUDE_DIR} ${ANDROID_BASE_INCLUDE_DIR}
                              "${ZELK_SYSTEM_CORE_SOURCE_DIR}/libprocessgroup/include")
elseif(ZELK_SYSTEM_CORE STREQUAL "source")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # Debian patches the header for its g++ build; the source is used as it is here.
        message(FATAL_ERROR "ZELK_SYSTEM_CORE=source needs clang++: g++ rejects "
                            "utils/Vector.h's const operator=.")
    endif()
    # Each library's exported include folders (its Android.bp's export_include_dirs), those of
    # the header-only libraries that libutils' headers include, and Soong's global include
    # folder, system/core/include.
    set(_android_include_dirs liblog/include libcutils/include libprocessgroup/include
                              libutils/include base/include libsystem/include
                              libbacktrace/include include)
    list(TRANSFORM _android_include_dirs PREPEND "${ZELK_SYSTEM_CORE_SOURCE_DIR}/")
else()
    message(FATAL_ERROR "ZELK_SYSTEM_CORE must be debian or source, not '${ZELK_SYSTEM_CORE}'")
endif()

add_library(android::headers INTERFACE IMPORTED GLOBAL)
set(_android_include_dirs ${ANDROID_BINDER_INCLUDE_DIR} ${_android_include_dirs})
list(REMOVE_DUPLICATES _android_include_dirs)
set_target_properties(android::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_android_include_dirs}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_android_include_dirs}"
    # The platform headers were written against libc++, whose headers pull in <memory> and
    # <limits> transitively; libstdc++ does not, and binder/Parcel.h relies on both. C sources
    # (libcutils' strlcpy.c) see these folders too.
    INTERFACE_COMPILE_OPTIONS "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include memory>;\
$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include limits>")

if(ZELK_SYSTEM_CORE STREQUAL "debian")
    _android_require_library(utils utils android-libutils-dev)
    _android_require_library(log log android-liblog-dev)
    _android_require_library(base base android-libbase-dev)
    _android_require_library(cutils cutils android-libcutils-dev)
elseif(ZELK_SYSTEM_CORE_LIBRARY_DIR)
    _android_import_system_core("a build with ZELK_SYSTEM_CORE=source")
endif()
# Otherwise platform/systemcore defines android::utils, ::log, ::base and ::cutils.
