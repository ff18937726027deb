# CMake steps the scripts share. Source it after setting ROOT (the project's root).

# shellcheck source=scripts/lib/progress.sh
source "$ROOT/scripts/lib/progress.sh"
JOBS="${JOBS:-$(nproc)}"

# Configures build folder $1 from the project with the CMake arguments that follow. The output
# goes to $1/configure.log, shown only when configuring fails.
zelk_configure() {
    local build="$1"
    shift
    zelk_progress "configuring ${build#"$ROOT"/}"
    mkdir -p "$build"
    cmake -S "$ROOT" -B "$build" "$@" > "$build/configure.log" 2>&1 ||
        { cat "$build/configure.log"; return 1; }
}

# Builds build folder $1 (cmake --build arguments follow), the output to $1/build.log, shown only
# when the build fails; its progress as one line (zelk_build_progress).
zelk_build_quietly() {
    local build="$1" label="building ${1#"$ROOT"/}" start=$SECONDS status=0
    shift
    zelk_progress "$label, $JOBS jobs (log: ${build#"$ROOT"/}/build.log)"
    # pipefail in a subshell of its own: a failed build fails whatever the caller set.
    (
        set -o pipefail
        cmake --build "$build" -j "$JOBS" "$@" 2>&1 |
            zelk_build_progress "$label" "$build/build.log"
    ) || status=$?
    if [ "$status" != 0 ]; then
        cat "$build/build.log"
        return 1
    fi
    zelk_progress "built ${build#"$ROOT"/} ($((SECONDS - start)) s)"
}

# Configures build folder $1 (CMake arguments follow), builds everything in it and runs the whole
# suite under ctest. ZELK_CTEST_TIMEOUT bounds each test (seconds, default 300).
zelk_build_and_test() {
    local build="$1"
    shift
    zelk_configure "$build" "$@"
    zelk_build_quietly "$build"
    ctest --test-dir "$build" -j "$JOBS" --output-on-failure --timeout "${ZELK_CTEST_TIMEOUT:-300}"
}
