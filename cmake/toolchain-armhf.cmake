# Cross build for 32-bit Arm (armhf) with Debian's cross toolchain, against the :armhf builds of
# the Android platform packages. Programs run under qemu-arm (user mode), which ctest and
# gtest_discover_tests use through CMAKE_CROSSCOMPILING_EMULATOR.
#
#   cmake -S . -B build/armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
#
# ZELK_ARMHF_7Z_DIR: folder holding the armhf 7z.so, which Debian's armhf libbacktrace (needed by
# libutils) loads. apt only installs the amd64 build of it, so scripts/setup.sh extracts the armhf
# package into build/.cache/p7zip-armhf without installing it.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(ZELK_ARMHF_TRIPLET arm-linux-gnueabihf)
# Makes find_library(... PATH_SUFFIXES android) and find_package(GTest) pick the armhf builds in
# /usr/lib/arm-linux-gnueabihf.
set(CMAKE_LIBRARY_ARCHITECTURE ${ZELK_ARMHF_TRIPLET})

# The cross g++ by default. Given clang++ (-DCMAKE_CXX_COMPILER=clang++), clang targets armhf and
# uses the cross g++'s headers, libraries and linker.
if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER ${ZELK_ARMHF_TRIPLET}-g++)
elseif(CMAKE_CXX_COMPILER MATCHES "clang")
    set(CMAKE_CXX_COMPILER_TARGET ${ZELK_ARMHF_TRIPLET})
endif()
# CMake finds the target's binutils (CMAKE_NM, ...) from the compiler's prefix.

# Headers and libraries come from the host's multiarch tree (Debian installs the :armhf packages
# beside the amd64 ones), so there is no separate sysroot to search.

if(NOT DEFINED ZELK_ARMHF_7Z_DIR)
    set(ZELK_ARMHF_7Z_DIR "${CMAKE_CURRENT_LIST_DIR}/../build/.cache/p7zip-armhf/usr/lib/p7zip")
endif()
get_filename_component(ZELK_ARMHF_7Z_DIR "${ZELK_ARMHF_7Z_DIR}" ABSOLUTE)
if(NOT EXISTS "${ZELK_ARMHF_7Z_DIR}/7z.so")
    message(FATAL_ERROR "armhf 7z.so not found in ${ZELK_ARMHF_7Z_DIR}: run scripts/setup.sh, "
                        "or point ZELK_ARMHF_7Z_DIR at a folder holding it.")
endif()
# Try-compiles read the toolchain file again; hand them the resolved folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELK_ARMHF_7Z_DIR)

# The linker resolves libbacktrace's 7z.so there; the programs load it from there. The flags are
# command-line text: the quotes keep a blank in the checkout's path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "\"-Wl,-rpath-link,${ZELK_ARMHF_7Z_DIR}\"")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "\"-Wl,-rpath-link,${ZELK_ARMHF_7Z_DIR}\"")
# Plain qemu-arm: the Arm loader and libc come from the installed libc6:armhf. Never pass -L
# /usr/arm-linux-gnueabihf, whose different glibc build breaks fork() and threads.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -E "LD_LIBRARY_PATH=${ZELK_ARMHF_7Z_DIR}")
