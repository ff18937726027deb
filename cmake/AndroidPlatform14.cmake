# Android 14's platform (ZELK_ANDROID_VERSION=14), built from its own source by
# platform/android14: the same targets as Android 10's (see AndroidPlatform.cmake), with
# android::headers the include folders that the source's Android.bp files export.
#
# The source is Debian 13's android-platform-tools 34.0.5 (scripts/fetch/android-source.sh
# android14). It is built with clang and libc++, as on a device: libstdc++ 12 rejects libbinder 14.

get_filename_component(_android_checkout "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(ZELK_ANDROID14_SOURCE_DIR "${_android_checkout}/build/.cache/android14" CACHE PATH
    "Android 14's source tree (android-platform-tools 34.0.5)")
if(NOT EXISTS "${ZELK_ANDROID14_SOURCE_DIR}/frameworks/native/libs/binder/Android.bp")
    message(FATAL_ERROR "Android 14's source not found in ${ZELK_ANDROID14_SOURCE_DIR}: run "
                        "scripts/setup.sh (or scripts/fetch/android-source.sh android14), or set "
                        "ZELK_ANDROID14_SOURCE_DIR.")
endif()

include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <cstddef>
#ifndef _LIBCPP_VERSION
#error not libc++
#endif
int main() { return 0; }" ZELK_ANDROID14_LIBCXX)
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT ZELK_ANDROID14_LIBCXX)
    message(FATAL_ERROR "ZELK_ANDROID_VERSION=14 needs clang++ and libc++ (libstdc++ rejects "
                        "libbinder 14), not ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER}: add "
                        "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-libcxx.cmake (or "
                        "cmake/toolchain-armhf.cmake).")
endif()

# The exported include folders of libbinder_headers and of the header libraries it re-exports
# (libbase_headers with fmtlib_headers, libcutils_headers, libutils_headers with liblog_headers,
# libsystem_headers and libprocessgroup_headers), and Soong's global system/core/include.
set(_android_include_dirs
    frameworks/native/libs/binder/include
    system/libbase/include
    external/fmtlib/include
    system/core/libcutils/include
    system/core/libutils/include
    system/logging/liblog/include
    system/core/libsystem/include
    system/core/libprocessgroup/include
    system/core/include)
list(TRANSFORM _android_include_dirs PREPEND "${ZELK_ANDROID14_SOURCE_DIR}/")
add_library(android::headers INTERFACE IMPORTED GLOBAL)
set_target_properties(android::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_android_include_dirs}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_android_include_dirs}")
# system/core is always built from source here. A project built apart from that build (a client
# module) sets ZELK_SYSTEM_CORE_LIBRARY_DIR to the folder of its liblog.so etc., imported from
# there; otherwise platform/android14 defines android::utils, ::log, ::base, ::cutils and
# zelk::binder.
set(ZELK_SYSTEM_CORE source CACHE STRING
    "Where liblog, libcutils, libutils and libbase come from: source (Android 14 has no other)")
if(NOT ZELK_SYSTEM_CORE STREQUAL "source")
    message(FATAL_ERROR "ZELK_SYSTEM_CORE=${ZELK_SYSTEM_CORE}: Android 14's system/core is built "
                        "from source only")
endif()
if(ZELK_SYSTEM_CORE_LIBRARY_DIR)
    _android_import_system_core("a build with ZELK_ANDROID_VERSION=14")
endif()
