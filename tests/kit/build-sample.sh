#!/usr/bin/env bash
# Builds docs/sample-service against build folder BUILD with find_package, as a service writer
# does (docs/interface.md, "Writing your service"), into BUILD/sample-service, and checks that
# the program loads the build's own libraries. With the build's toolchain file TOOLCHAIN, the
# package must also refuse a project configured without it, and say what to add.
#
#   tests/kit/build-sample.sh BUILD [TOOLCHAIN]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)"
build="${1:?usage: build-sample.sh BUILD [TOOLCHAIN]}"
toolchain="${2:-}"
sample="$ROOT/docs/sample-service"
fail() { echo "build-sample.sh: $*" >&2; exit 1; }

args=(-S "$sample" -B "$build/sample-service" "-DCMAKE_PREFIX_PATH=$build")
[ -z "$toolchain" ] || args+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain")
cmake "${args[@]}" > "$build/sample-service.configure.log" 2>&1 ||
    { cat "$build/sample-service.configure.log"; fail "the sample did not configure"; }
cmake --build "$build/sample-service" -j 4 ||
    fail "the sample did not build"
program="$build/sample-service/zelksvc-sample-service"
runpath=$(readelf -d "$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[[ ":$runpath:" == *":$build/out:"* ]] ||
    fail "$program's RUNPATH '$runpath' does not lead to $build/out"
for library in libbinder.so libzelksvc.so; do
    readelf -d "$program" | grep -q "(NEEDED).*\[$library\]" || fail "$program needs no $library"
done
echo "built $program (RUNPATH $runpath)"

# Without the toolchain file, a project of the build machine and its g++: refused for its
# architecture first, then for its C++ library.
if [ -n "$toolchain" ]; then
    refused="$build/sample-service-without-toolchain"
    arch=$(sed -n 's/^ZELK_ARCH:[A-Z]*=//p' "$build/CMakeCache.txt")
    if [ "$arch" != x86_64 ]; then
        reason="$build is built for $arch, this project for x86_64"
    else
        reason="$build is built with clang and libc++, this project with GNU"
    fi
    reason+=": configure with -DCMAKE_TOOLCHAIN_FILE=$toolchain"
    rm -rf "$refused"
    if cmake -S "$sample" -B "$refused" "-DCMAKE_PREFIX_PATH=$build" -DCMAKE_CXX_COMPILER=g++ \
            > "$refused.log" 2>&1; then
        fail "the sample configured without $toolchain"
    fi
    # CMake wraps the message at blanks.
    tr -s '\n ' '  ' < "$refused.log" | grep -qF -- "$reason" ||
        { cat "$refused.log"; fail "the refusal does not say '$reason'"; }
    echo "refused without the toolchain file: $reason"
fi
