# Under libc++ (the armhf build, as a device builds it), Debian's prebuilt GoogleTest, tinyxml2 and
# Google Benchmark cannot be linked: they are libstdc++ builds. This builds them from Debian's own
# sources with the build's toolchain and flags, and points find_package(GTest),
# find_package(tinyxml2) and find_package(benchmark) at them (CMAKE_FIND_PACKAGE_REDIRECTS_DIR,
# which every find_package call looks in first). Under libstdc++ it does nothing, and the
# installed packages serve.
#   GoogleTest  /usr/src/googletest (package googletest), gtest and gmock
#   tinyxml2    build/.cache/tinyxml2 (Debian's source package, scripts/fetch/android-source.sh)
#   benchmark   build/.cache/benchmark (likewise), benchmark and benchmark_main
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

check_cxx_source_compiles("#include <cstddef>
#ifndef _LIBCPP_VERSION
#error not libc++
#endif
int main() { return 0; }" ZELK_CXX_LIBCXX)
if(NOT ZELK_CXX_LIBCXX)
    return()
endif()

set(ZELK_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's source, built for a libc++ build (Debian package googletest)")
set(ZELK_TINYXML2_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../build/.cache/tinyxml2" CACHE PATH
    "tinyxml2's source, built for a libc++ build (scripts/fetch/android-source.sh tinyxml2)")
set(ZELK_BENCHMARK_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../build/.cache/benchmark" CACHE PATH
    "Google Benchmark's source, for a libc++ build (scripts/fetch/android-source.sh benchmark)")

if(NOT EXISTS "${ZELK_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest's source not found in ${ZELK_GOOGLETEST_SOURCE_DIR}: install "
                        "the Debian package 'googletest' (scripts/setup.sh does this).")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory("${ZELK_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
# GoogleTest adds -fexceptions (and its warnings) to its own targets. Built with the tests' flags
# instead, so that it and every test agree on GTEST_HAS_EXCEPTIONS and GTEST_HAS_RTTI, which its
# headers derive from them.
foreach(target gtest gtest_main gmock gmock_main)
    set_target_properties(${target} PROPERTIES COMPILE_FLAGS "")
endforeach()
file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake"
     "# GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main: GoogleTest's own "
     "targets, built from source (cmake/LibcxxPackages.cmake).\n")

if(EXISTS "${ZELK_TINYXML2_SOURCE_DIR}/tinyxml2.cpp")
    add_library(zelk_tinyxml2 STATIC EXCLUDE_FROM_ALL "${ZELK_TINYXML2_SOURCE_DIR}/tinyxml2.cpp")
    add_library(tinyxml2::tinyxml2 ALIAS zelk_tinyxml2)
    target_include_directories(zelk_tinyxml2 SYSTEM PUBLIC "${ZELK_TINYXML2_SOURCE_DIR}")
    set_target_properties(zelk_tinyxml2 PROPERTIES POSITION_INDEPENDENT_CODE ON)
    file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/tinyxml2-config.cmake"
         "# tinyxml2::tinyxml2, built from source (cmake/LibcxxPackages.cmake).\n")
else()
    file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/tinyxml2-config.cmake"
         "set(tinyxml2_FOUND FALSE)\n"
         "set(tinyxml2_NOT_FOUND_MESSAGE \"tinyxml2's source not found in "
         "${ZELK_TINYXML2_SOURCE_DIR}: run scripts/setup.sh (or scripts/fetch/android-source.sh "
         "tinyxml2), or set ZELK_TINYXML2_SOURCE_DIR.\")\n")
endif()

# Google Benchmark as a device program links it: without exceptions, and with its warnings but
# not its -Werror. A function, so that its settings stay out of the project's scope.
function(zelk_add_benchmark_from_source)
    set(BENCHMARK_ENABLE_TESTING OFF)
    set(BENCHMARK_ENABLE_GTEST_TESTS OFF)
    set(BENCHMARK_ENABLE_EXCEPTIONS OFF)
    set(BENCHMARK_ENABLE_WERROR OFF)
    set(BENCHMARK_ENABLE_INSTALL OFF)
    set(BENCHMARK_ENABLE_LIBPFM OFF)
    # Its version comes from project(); its git check would describe our checkout, which holds
    # the source, and refresh our index at every configure.
    set(__get_git_version INCLUDED)
    function(get_git_version var)
        set(${var} 0.0.0 PARENT_SCOPE)
    endfunction()
    # Its feature checks run their programs, which a cross build cannot: it would only compile
    # them and warn. glibc and libc++ answer them alike everywhere: POSIX regex (libc++'s
    # std::regex aborts on a bad --benchmark_filter without exceptions, where regcomp reports
    # it), std::chrono::steady_clock and clang's thread safety attributes.
    foreach(feature STD_REGEX GNU_POSIX_REGEX)
        set(COMPILE_HAVE_${feature} FALSE)
        set(RUN_HAVE_${feature} 1)
    endforeach()
    foreach(feature POSIX_REGEX STEADY_CLOCK THREAD_SAFETY_ATTRIBUTES)
        set(HAVE_${feature} 1)
    endforeach()
    add_subdirectory("${ZELK_BENCHMARK_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/benchmark"
                     EXCLUDE_FROM_ALL)
endfunction()

if(EXISTS "${ZELK_BENCHMARK_SOURCE_DIR}/CMakeLists.txt")
    zelk_add_benchmark_from_source()
    file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/benchmark-config.cmake"
         "# benchmark::benchmark and benchmark::benchmark_main: Google Benchmark's own targets, "
         "built from source (cmake/LibcxxPackages.cmake).\n")
else()
    file(WRITE "${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/benchmark-config.cmake"
         "set(benchmark_FOUND FALSE)\n"
         "set(benchmark_NOT_FOUND_MESSAGE \"Google Benchmark's source not found in "
         "${ZELK_BENCHMARK_SOURCE_DIR}: run scripts/setup.sh (or scripts/fetch/android-source.sh "
         "benchmark), or set ZELK_BENCHMARK_SOURCE_DIR.\")\n")
endif()
