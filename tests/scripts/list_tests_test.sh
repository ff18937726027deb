#!/usr/bin/env bash
# tests/binder/list-tests.cmake on small ctest folders of its own: the line of an entry it can
# carry, and a refusal for each property that the guest's runner, which judges by exit status
# alone, would drop.
# Prints a line per case; exits 1 when any failed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
LIST_TESTS="$ROOT/tests/binder/list-tests.cmake"

failed=0
report() { # NAME OK DETAILS
    if [ "$2" = yes ]; then
        echo "ok   $1"
    else
        printf 'FAIL %s\n%s\n' "$1" "$3"
        failed=1
    fi
}
# A build folder whose one entry t runs BUILD/prog with PROPERTIES (set_tests_properties words).
build_with() { # DIR PROPERTIES...
    local dir="$1"
    shift
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd -P)
    # ctest lists a command only when its program is there.
    printf '#!/bin/sh\n' > "$dir/prog"
    chmod +x "$dir/prog"
    {
        echo "add_test(t \"$dir/prog\" \"an arg\")"
        [ $# -eq 0 ] || echo "set_tests_properties(t PROPERTIES $*)"
    } > "$dir/CTestTestfile.cmake"
    echo "$dir"
}
list_of() { # BUILD: sets status, out (the list) and err
    status=0
    err=$(cmake -DBUILD="$1" -DOUT="$1/list" -P "$LIST_TESTS" 2>&1) || status=$?
    out=$(cat "$1/list" 2>/dev/null || true)
}

# What it carries: time bound, folder, labels, skip status and environment, each word quoted.
build=$(build_with "$WORK/carried" TIMEOUT 42 WORKING_DIRECTORY "\"$WORK/carried/sub\"" \
                   LABELS "\"aosp;slow\"" SKIP_RETURN_CODE 77 \
                   ENVIRONMENT "\"A=1;B=it's two\"")
list_of "$build"
want="'t' 42 '$build/sub' 'aosp,slow' '77' env 'A=1' 'B=it'\\''s two' '$build/prog' 'an arg'"
[ "$status" = 0 ] && [ "$out" = "$want" ] && ok=yes || ok=no
report "carried: timeout, folder, labels, skip status, environment" "$ok" \
    "     status $status, got:  $out$(printf '\n     want: ')$want$(printf '\n     ')$err"

# The defaults: 300 s, the build folder, no labels, no skip status, no env.
build=$(build_with "$WORK/plain")
list_of "$build"
want="'t' 300 '$build' '' '' '$build/prog' 'an arg'"
[ "$status" = 0 ] && [ "$out" = "$want" ] && ok=yes || ok=no
report "defaults" "$ok" "     status $status, got:  $out$(printf '\n     want: ')$want"

# Each property the runner cannot honour: refused, naming the entry and the property, no list.
for case in "PASS_REGULAR_EXPRESSION|\"ok\"" "FAIL_REGULAR_EXPRESSION|\"error\"" \
            "SKIP_REGULAR_EXPRESSION|\"SKIPPED\"" "WILL_FAIL|TRUE" "TIMEOUT_AFTER_MATCH|\"1;x\"" \
            "ENVIRONMENT_MODIFICATION|\"A=set:1\"" "DISABLED|TRUE"; do
    property=${case%%|*}
    build=$(build_with "$WORK/$property" "$property" "${case#*|}")
    list_of "$build"
    [ "$status" != 0 ] && [[ "$err" == *"test t: the test list cannot carry $property"* ]] &&
        [ ! -e "$build/list" ] && ok=yes || ok=no
    report "refused: $property" "$ok" "     status $status, stderr: $err"
done
# Set to false, they change nothing.
build=$(build_with "$WORK/off" WILL_FAIL FALSE DISABLED FALSE)
list_of "$build"
[ "$status" = 0 ] && [ "$out" = "'t' 300 '$build' '' '' '$build/prog' 'an arg'" ] && ok=yes ||
    ok=no
report "WILL_FAIL and DISABLED off" "$ok" "     status $status, got: $out$(printf '\n     ')$err"
exit $failed
