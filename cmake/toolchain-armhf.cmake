# Cross build for 32-bit Arm (armhf) as a device builds it: clang, LLVM's libc++ (std::__1) and
# lld, with Soong's device defaults for C++ (no exceptions, no RTTI). Android 10's system/core
# (liblog, libcutils, libutils, libbase) is built from source for it (ZELK_SYSTEM_CORE=source,
# see cmake/AndroidPlatform.cmake): Debian's armhf builds of it use libstdc++. Programs run under
# qemu-arm (user mode), which ctest and gtest_discover_tests use through
# CMAKE_CROSSCOMPILING_EMULATOR.
#
#   cmake -S . -B build/armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
#
# ZELK_LIBCXX_ARMHF_ROOT: the armhf libc++, libc++abi and libunwind, extracted from Debian's
# packages (scripts/fetch/libcxx-armhf.sh, which scripts/setup.sh runs): they cannot be installed
# beside the amd64 ones. glibc, the C runtime files and libgcc come from the cross toolchain
# (g++-arm-linux-gnueabihf) at link time and from libc6:armhf at run time.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZELK_ARMHF_TRIPLET arm-linux-gnueabihf)
# Makes find_library() and find_package() pick the armhf builds in /usr/lib/arm-linux-gnueabihf
# (libpcre2, libssl).
set(CMAKE_LIBRARY_ARCHITECTURE ${ZELK_ARMHF_TRIPLET})

# clang only (g++ takes no -stdlib=libc++); another clang++, such as clang++-14, may be given.
if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER clang++)
elseif(NOT CMAKE_CXX_COMPILER MATCHES "clang\\+\\+")
    message(FATAL_ERROR "cmake/toolchain-armhf.cmake builds with clang++ and libc++, not "
                        "${CMAKE_CXX_COMPILER}.")
endif()
if(NOT CMAKE_C_COMPILER)
    string(REGEX REPLACE "clang\\+\\+" "clang" CMAKE_C_COMPILER "${CMAKE_CXX_COMPILER}")
endif()
set(CMAKE_C_COMPILER_TARGET ${ZELK_ARMHF_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${ZELK_ARMHF_TRIPLET})

if(NOT DEFINED ZELK_LIBCXX_ARMHF_ROOT)
    set(ZELK_LIBCXX_ARMHF_ROOT "${CMAKE_CURRENT_LIST_DIR}/../build/.cache/libcxx-armhf")
endif()
get_filename_component(ZELK_LIBCXX_ARMHF_ROOT "${ZELK_LIBCXX_ARMHF_ROOT}" ABSOLUTE)
set(_libcxx_include "${ZELK_LIBCXX_ARMHF_ROOT}/usr/lib/llvm-14/include/c++/v1")
set(_libcxx_lib "${ZELK_LIBCXX_ARMHF_ROOT}/usr/lib/${ZELK_ARMHF_TRIPLET}")
if(NOT EXISTS "${_libcxx_include}/string" OR NOT EXISTS "${_libcxx_lib}/libc++.so.1")
    message(FATAL_ERROR "armhf libc++ not found in ${ZELK_LIBCXX_ARMHF_ROOT}: run "
                        "scripts/setup.sh (or scripts/fetch/libcxx-armhf.sh), or point "
                        "ZELK_LIBCXX_ARMHF_ROOT at a folder holding it.")
endif()
# Try-compiles read the toolchain file again; hand them the resolved folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELK_LIBCXX_ARMHF_ROOT)

# Soong compiles every C++ module for a device with -fno-exceptions (its global cppflags) and
# -fno-rtti unless the module sets rtti: true; such a module adds -frtti to its own target.
# libc++'s headers from the sysroot only (-nostdinc++ leaves out any host copy of them). The
# flags are command-line text: a path in them is quoted, as a checkout's path may hold blanks.
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc++ -isystem \"${_libcxx_include}\" -fno-exceptions -fno-rtti")
# Every program and library finds libc++ through its RUNPATH, under ctest's qemu-arm as by hand.
# Link lines repeat the compile flags, where -nostdinc++ has nothing to do.
set(_link "-stdlib=libc++ -fuse-ld=lld \"-L${_libcxx_lib}\" \"-Wl,-rpath,${_libcxx_lib}\"")
string(APPEND _link " -Wno-unused-command-line-argument")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_link}")

# Plain qemu-arm: the Arm loader and libc come from the installed libc6:armhf. Never pass -L
# /usr/arm-linux-gnueabihf, whose different glibc build breaks fork() and threads.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)

# The platform's lower half from source: there is no libc++ build of it to install.
set(ZELK_SYSTEM_CORE_DEFAULT source)
