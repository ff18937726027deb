#!/usr/bin/env bash
# The device build description: Android.bp is formatted as bpfmt wants it, and Debian's
# mini-soong turns it into a Makefile that builds libzelksvc.so and zelksvc-conformance here,
# against the Debian platform, Debian's tinyxml2 and the libbinder.so that platform/ builds. The
# library must have the ABI of the CMake build's; the checker must start and list its checks; a
# module that uses IZelksvc.h and lists only the library, and each device test, must compile with
# what Soong gives it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"
scratch="$ROOT/build/device-soong"

echo "--- bpfmt"
diff_output="$(bpfmt -d "$ROOT/Android.bp" "$ROOT/tests/android_bp/consumer/Android.bp")"
if [ -n "$diff_output" ]; then
    echo "An Android.bp is not formatted as bpfmt wants it:" >&2
    echo "$diff_output" >&2
    exit 1
fi

# libbinder is no Debian package: platform/ builds Android 10's own.
platform_build=$(zelk_preset_dir device-platform)
echo "--- libbinder: $platform_build"
zelk_configure device-platform
zelk_build_quietly device-platform

# mini-soong writes paths relative to the recipe, so the scratch folder mirrors the module's
# files. It takes libbinder for a module of the same tree, whose libbinder.so the rule expects
# in the Makefile's folder.
echo "--- mini-soong: $scratch"
rm -rf "$scratch"
mkdir -p "$scratch"
ln -s "$ROOT/Android.bp" "$ROOT/src" "$ROOT/include" "$ROOT/server" "$ROOT/tools" "$scratch/"
mkdir -p "$scratch/tests"
ln -s "$ROOT/tests/golden" "$scratch/tests/"
# The flags below name folders through links here, relative to make's folder: make hands its
# variables to the shell unquoted, so a blank in the checkout's path would split them.
ln -s "$ROOT/build/.cache/frameworks-native/libs/binder/include" "$scratch/binder-include"
ln -s "$ROOT/host/properties/include" "$scratch/properties-include"
cp "$platform_build/out/libbinder.so" "$scratch/"
# mini-soong (Debian's 0 version) writes none of a cc_binary's variables: its cc builder hands
# print_vars an empty list for binaries (`a + b if not binary else []`, an operator-precedence
# slip). It runs here with that one call given the list it means.
# Debian's python3, whose packages hold mini-soong, whatever python3 PATH finds first.
(cd "$scratch" && /usr/bin/python3 - <<'PYTHON'
import sys
import mini_soong.builders.cc as cc
from mini_soong.main import run

print_vars = cc.print_vars
cc.print_vars = lambda target, kv, names: print_vars(
    target, kv, names or ['cxxflags', 'cflags', 'ldflags', 'ldlibs', 'srcs'])
sys.argv = ['mini-soong', 'Android.bp', 'Makefile']
run()
PYTHON
)
# mini-soong skips genrules (with a warning) and the generated_sources that name them: the
# checker's genrule runs here, by its own command, and its output joins both checkers' sources
# (the vendor shape's and the system shape's).
bash "$ROOT/tools/zelksvc-conformance/wire-golden-text.sh" "$ROOT/tests/golden/wire-golden.txt" \
    > "$scratch/WireGoldenText.cpp"
for checker in zelksvc-conformance zelksvc-conformance.system; do
    echo "${checker}_SRCS += WireGoldenText.cpp" >> "$scratch/Makefile"
done

# Flags given to make replace the Makefile's own (Debian's defaults, C++11). The platform's
# headers are system headers, Android 10's binder headers first; bionic's
# <sys/system_properties.h> comes from the host layer. mini-soong ignores version_script, so the
# version script goes in through LDFLAGS. C++ is compiled as Soong compiles every device module:
# without exceptions (its global cflags), and without RTTI, since no module here sets
# `rtti: true` (build/soong cc/config/global.go, cc/compiler.go); a throw breaks this stage.
# mini-soong hands a module the export_include_dirs of its shared_libs only: the service's
# static libzelksvc_server gives its own here, as Soong would.
platform_flags=(
    CC=g++
    CPPFLAGS="-isystem binder-include -isystem /usr/include/android -isystem properties-include \
              -include memory -include limits -Iserver/include"
    CXXFLAGS="-std=c++17 -O2 -Werror -fno-exceptions -fno-rtti"
)
make -C "$scratch" libzelksvc.so "${platform_flags[@]}" \
     LDFLAGS="-L. -Wl,--version-script=src/libzelksvc.map"
make -C "$scratch" build "${platform_flags[@]}" LDFLAGS="-L."

# A module that lists only libzelksvc gets the include folders that Android 10's Soong would give
# it, each dependency's through its export_* properties alone (tests/android_bp/include-folders.py
# computes them from Android.bp and the platform modules' exports, Android 10's own headers under
# build/.cache), and nothing more: the -I flags below are all it sees. Compiled with clang, as a
# device compiles it.
consumers_bp="$ROOT/tests/android_bp/consumer/Android.bp"
for consumer in zelksvc_consumer zelksvc_consumer.system; do
    mapfile -t folders < <(/usr/bin/python3 "$ROOT/tests/android_bp/include-folders.py" \
        "$ROOT/tests/android_bp/platform-exports.txt" "$ROOT/build/.cache" "$consumer" \
        "$ROOT/Android.bp" "$consumers_bp")
    echo "--- $consumer, with the include folders Soong gives it:" "${folders[@]#"$ROOT"/}"
    clang++ -std=c++17 -O2 -Wall -Wextra -Werror -fno-exceptions -fno-rtti "${folders[@]/#/-I}" \
        -c "$ROOT/tests/android_bp/consumer/ZelksvcConsumer.cpp" -o "$scratch/$consumer.o"
done

# The device tests (tests/device/), compiled the same way with the folders Soong gives each test
# module, and, as Soong compiles a vendor module, __ANDROID_VNDK__ for the vendor ones. Their
# gtest and Google Benchmark headers are Debian's, which clang finds in /usr/include; the rest
# are Android 10's. Compiled only: the device links them against its own libgtest and
# libgoogle-benchmark (built for bionic and libc++). bionic's <sys/system_properties.h>, which
# libcutils' properties.h includes, comes from the host layer, as for the library above.
device_tests=(
    zelksvc_library_test:LibraryTest.cpp
    zelksvc_library_test.system:LibraryTest.cpp
    zelksvc_conformance_test:ConformanceTest.cpp
    zelksvc_conformance_test.system:ConformanceTest.cpp
    zelksvc_hint_benchmark:HintBenchmark.cpp
    zelksvc_hint_benchmark.system:HintBenchmark.cpp
)
for entry in "${device_tests[@]}"; do
    module="${entry%%:*}" source="${entry#*:}"
    mapfile -t folders < <(/usr/bin/python3 "$ROOT/tests/android_bp/include-folders.py" \
        "$ROOT/tests/android_bp/platform-exports.txt" "$ROOT/build/.cache" "$module" \
        "$ROOT/Android.bp")
    vndk=()
    [[ "$module" == *.system ]] || vndk=(-D__ANDROID_VNDK__)
    echo "--- $module: tests/device/$source"
    clang++ -std=c++17 -O2 -Wall -Wextra -Werror -fno-exceptions -fno-rtti \
        -DDO_NOT_CHECK_MANUAL_BINDER_INTERFACES "${vndk[@]}" "${folders[@]/#/-I}" \
        -isystem "$ROOT/host/properties/include" \
        -c "$ROOT/tests/device/$source" -o "$scratch/$module.o"
done

library="$(find "$scratch" -maxdepth 1 -type f -name 'libzelksvc.so.*' | head -n 1)"
if [ -z "$library" ]; then
    echo "mini-soong's Makefile built no libzelksvc.so" >&2
    exit 1
fi
# The x86-64 g++ build has RTTI, and so IZelksvc's typeinfo; a device build has neither.
echo "--- ABI of $library against the x86-64 g++ baseline, less IZelksvc's typeinfo"
grep -v "<elf-symbol name='_ZT[IS]8IZelksvc'" "$ROOT/tests/abi/baseline/libzelksvc.x86_64-gcc.abi" \
    > "$scratch/baseline-without-rtti.abi"
cmake -DLIBRARY="$library" -DBASELINE="$scratch/baseline-without-rtti.abi" \
      -DOUTPUT="$scratch/libzelksvc.abi" -DIGNORE_SONAME=ON -P "$ROOT/tests/abi/CheckAbi.cmake"

checker="$scratch/zelksvc-conformance"
if [ ! -x "$checker" ]; then
    echo "mini-soong's Makefile built no zelksvc-conformance" >&2
    exit 1
fi
echo "--- $checker --list"
# It runs against the libraries beside it (as from /vendor/lib on a device) and Debian's
# platform libraries; --list needs no binder driver.
LD_LIBRARY_PATH="$scratch:/usr/lib/$(dpkg-architecture -q DEB_HOST_MULTIARCH)/android" \
    "$checker" --list
