# Native x86-64 build as a device builds it: clang and LLVM's libc++ (std::__1), with Soong's
# device defaults for C++ (no exceptions, no RTTI). Android 14's platform needs it: libstdc++ 12
# rejects libbinder 14 (Parcel's std::variant of its nested structs).
#
#   cmake -S . -B build/a14 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-libcxx.cmake \
#         -DZELK_ANDROID_VERSION=14
#
# libc++ comes from Debian's libc++-14-dev and libc++abi-14-dev (scripts/setup.sh installs them).

# clang only (g++ takes no -stdlib=libc++); another clang++, such as clang++-14, may be given.
if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER clang++)
elseif(NOT CMAKE_CXX_COMPILER MATCHES "clang\\+\\+")
    message(FATAL_ERROR "cmake/toolchain-x86_64-libcxx.cmake builds with clang++ and libc++, not "
                        "${CMAKE_CXX_COMPILER}.")
endif()
if(NOT CMAKE_C_COMPILER)
    string(REGEX REPLACE "clang\\+\\+" "clang" CMAKE_C_COMPILER "${CMAKE_CXX_COMPILER}")
endif()

# Soong compiles every C++ module for a device with -fno-exceptions and -fno-rtti unless the
# module sets rtti: true; such a module adds -frtti to its own target.
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++ -fno-exceptions -fno-rtti")
# DWARF 4: Debian 12's valgrind (3.19) gives up on the DWARF 5 that clang 14 writes into an
# lld-linked program ("unhandled dwarf2 abbrev form code 0x25"), and binder.cost and the valgrind
# tests run under it.
string(APPEND CMAKE_CXX_FLAGS_INIT " -gdwarf-4")
set(CMAKE_C_FLAGS_INIT "-gdwarf-4")
set(_link "-stdlib=libc++ -fuse-ld=lld -Wno-unused-command-line-argument")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_link}")

# The platform's lower half from source: there is no libc++ build of it to install.
set(ZELK_SYSTEM_CORE_DEFAULT source)
