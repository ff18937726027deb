#!/usr/bin/env bash
# Two sanitized builds (clang, x86-64) of the library, the host layer, the tools and every test:
# AddressSanitizer with UndefinedBehaviorSanitizer and LeakSanitizer, then ThreadSanitizer. Each
# suite runs whole under ctest; a sanitizer report ends its program with an error, so the stage
# passes only when there is none.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/cmake.sh"

ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export ASAN_OPTIONS="$ASAN_OPTIONS:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="report_objects=1"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
# Quoted for the sanitizers' option parser, which splits at blanks.
export TSAN_OPTIONS="$TSAN_OPTIONS:suppressions='$ROOT/tests/reliability/tsan.supp'"

run_sanitized() {
    local name="$1" sanitizers="$2"
    local build="$ROOT/build/sanitize-$name"
    echo "--- $sanitizers: $build"
    zelk_build_and_test "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DZELK_SANITIZE="$sanitizers" -DZELK_BUILD_TESTS=ON -DZELK_BUILD_TOOLS=ON
}

run_sanitized asan-ubsan address,undefined
run_sanitized tsan thread
