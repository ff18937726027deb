#!/usr/bin/env bash
# x86-64 builds (the test presets that inherit host-suite: g++ and clang), and the whole suite
# under ctest for each; then clang-tidy
# over src/ and tools/ (scripts/tidy.sh), as the clang build compiles them and as a driver build
# would (configured only: the service and the checker are built on the driver alone).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"

presets=$(zelk_test_presets_of host-suite)
for preset in $presets; do
    echo "--- $preset: $(zelk_preset_dir "$preset")"
    zelk_build_and_test "$preset"
done

zelk_configure host-tidy-driver
tidy_start=$SECONDS
bash "$ROOT/scripts/tidy.sh" "$(zelk_preset_dir host-clang++)" "$(zelk_preset_dir host-tidy-driver)"
echo "--- clang-tidy: clean ($((SECONDS - tidy_start)) s)"
