# CMake steps the scripts share. Source it after setting ROOT (the project's root).

JOBS="${JOBS:-$(nproc)}"

# Configures build folder $1 from the project with the CMake arguments that follow. The output
# goes to $1/configure.log, shown only when configuring fails.
zelk_configure() {
    local build="$1"
    shift
    mkdir -p "$build"
    cmake -S "$ROOT" -B "$build" "$@" > "$build/configure.log" 2>&1 ||
        { cat "$build/configure.log"; return 1; }
}

# Builds build folder $1 (cmake --build arguments follow), the output to $1/build.log, shown only
# when the build fails.
zelk_build_quietly() {
    local build="$1"
    shift
    cmake --build "$build" -j "$JOBS" "$@" > "$build/build.log" 2>&1 ||
        { cat "$build/build.log"; return 1; }
}

# Configures build folder $1 (CMake arguments follow), builds everything in it and runs the whole
# suite under ctest. ZELK_CTEST_TIMEOUT bounds each test (seconds, default 300).
zelk_build_and_test() {
    local build="$1"
    shift
    zelk_configure "$build" "$@"
    cmake --build "$build" -j "$JOBS"
    ctest --test-dir "$build" -j "$JOBS" --output-on-failure --timeout "${ZELK_CTEST_TIMEOUT:-300}"
}
