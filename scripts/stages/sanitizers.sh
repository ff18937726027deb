#!/usr/bin/env bash
# Two sanitized builds (clang, x86-64) of the library, the host layer, the tools and every test:
# AddressSanitizer with UndefinedBehaviorSanitizer and LeakSanitizer, then ThreadSanitizer. Each
# suite runs whole under ctest; a sanitizer report ends its program with an error, so the stage
# passes only when there is none.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"

# The test presets that inherit sanitizer-suite, which hold the sanitizers' options.
presets=$(zelk_test_presets_of sanitizer-suite)
for preset in $presets; do
    echo "--- $preset: $(zelk_preset_dir "$preset")"
    zelk_build_and_test "$preset"
done
