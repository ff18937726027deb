# CMake steps the scripts share, each on a preset of CMakePresets.json, which declares every
# build. Source it after setting ROOT (the project's root).

# shellcheck source=scripts/lib/progress.sh
source "$ROOT/scripts/lib/progress.sh"
# shellcheck source=scripts/lib/presets.sh
source "$ROOT/scripts/lib/presets.sh"
JOBS="${JOBS:-$(nproc)}"

# The builds share one compiler cache when ccache is there: the stages and legs compile many of
# the same units (the platform's libraries above all) in folders of the same layout. A new build
# folder takes the launcher from these variables. Paths below the checkout are hashed relative to
# the build's folder, and the folder itself is left out of the hash (only debug info names it).
if command -v ccache > /dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_DIR="${CCACHE_DIR:-$ROOT/build/.ccache}" CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=1
fi

# The build folder of configure preset $1: every preset builds in build/NAME.
zelk_preset_dir() {
    echo "$ROOT/build/$1"
}

# A cache entry of build folder $1: the value of $2, empty when the cache has none.
zelk_cache_value() { # BUILD NAME
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null || true
}

# Configures preset $1 (more CMake arguments may follow). The output goes to the folder's
# configure.log, shown only when configuring fails.
zelk_configure() {
    local preset="$1" build
    shift
    build=$(zelk_preset_dir "$preset")
    zelk_progress "configuring ${build#"$ROOT"/} (preset $preset)"
    mkdir -p "$build"
    (cd "$ROOT" && cmake --preset "$preset" "$@") > "$build/configure.log" 2>&1 ||
        { cat "$build/configure.log"; return 1; }
}

# Builds preset $1 (cmake --build arguments follow), the output to the folder's build.log, shown
# only when the build fails; its progress as one line (zelk_build_progress).
zelk_build_quietly() {
    local preset="$1" build start=$SECONDS status=0 label
    shift
    build=$(zelk_preset_dir "$preset")
    label="building ${build#"$ROOT"/}"
    zelk_progress "$label, $JOBS jobs (log: ${build#"$ROOT"/}/build.log)"
    # pipefail in a subshell of its own: a failed build fails whatever the caller set.
    (
        set -o pipefail
        cd "$ROOT"
        cmake --build --preset "$preset" -j "$JOBS" "$@" 2>&1 |
            zelk_build_progress "$label" "$build/build.log"
    ) || status=$?
    if [ "$status" != 0 ]; then
        cat "$build/build.log"
        return 1
    fi
    zelk_progress "built ${build#"$ROOT"/} ($((SECONDS - start)) s)"
}

# Configures and builds preset $1.
zelk_build() {
    zelk_configure "$1"
    zelk_build_quietly "$1"
}

# Runs test preset $1 on its built folder (ctest arguments follow).
zelk_test() {
    local preset="$1"
    shift
    (cd "$ROOT" && ctest --preset "$preset" -j "$JOBS" "$@")
}

# Configures and builds preset $1, then runs its test preset (ctest arguments follow).
zelk_build_and_test() {
    zelk_build "$1"
    zelk_test "$@"
}
