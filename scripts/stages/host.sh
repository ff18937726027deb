#!/usr/bin/env bash
# x86-64 build with gcc and with clang, and the whole suite under ctest for each; then clang-tidy
# over src/ and tools/ (scripts/tidy.sh), as the clang build compiles them and as a driver build
# would (configured only: the service and the checker are built on the driver alone).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"

for compiler in g++ clang++; do
    build="$ROOT/build/host-$compiler"
    echo "--- $compiler: $build"
    zelk_build_and_test "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$compiler" \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
done

tidy_driver="$ROOT/build/host-tidy-driver"
zelk_configure "$tidy_driver" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_BINDER_TRANSPORT=driver \
    -DZELK_BUILD_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
tidy_start=$SECONDS
bash "$ROOT/scripts/tidy.sh" "$ROOT/build/host-clang++" "$tidy_driver"
echo "--- clang-tidy: clean ($((SECONDS - tidy_start)) s)"
