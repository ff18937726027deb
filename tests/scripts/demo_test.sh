#!/usr/bin/env bash
# scripts/demo.sh's own logic, with set-up, cmake, zelk-hint and vm/run.sh stood in by stubs
# that record how they were called: its options are checked before any of them runs, zelk-hint
# gets its arguments as given, and a checkout reached through a symlink hands the VM only paths
# it can see.
# Prints a line per case; exits 1 when any failed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# A checkout holding the demo and its libraries, reached through a symlink too.
CHECKOUT="$WORK/check out"
mkdir -p "$CHECKOUT/scripts/lib" "$CHECKOUT/vm" "$WORK/bin"
cp "$ROOT/scripts/demo.sh" "$CHECKOUT/scripts/"
cp "$ROOT/scripts/lib/cmake.sh" "$ROOT/scripts/lib/progress.sh" "$CHECKOUT/scripts/lib/"
ln -s "$CHECKOUT" "$WORK/link"
CALLS="$WORK/calls"
export CALLS
# Each stub appends its name, its working folder as the caller gave it (PWD: cmake takes a
# build folder's paths from it) and its arguments to CALLS, a line each.
stub() { # FILE BODY
    {
        echo '#!/usr/bin/env bash'
        # shellcheck disable=SC2028 # the stub's printf reads the \n
        echo "{ echo ${1##*/}; pwd -L; printf '%s\n' \"\$@\"; echo; } >> \"\$CALLS\""
        echo "$2"
    } > "$1"
    chmod +x "$1"
}
stub "$CHECKOUT/scripts/setup.sh" ""
stub "$CHECKOUT/vm/run.sh" ""
# cmake -B BUILD makes the build folder with a zelk-hint stub in it.
stub "$WORK/bin/cmake" "$(declare -f stub)
while [ \$# -gt 0 ]; do
    if [ \"\$1\" = -B ]; then mkdir -p \"\$2/out\"; stub \"\$2/out/zelk-hint\" ''; fi
    shift
done"
export PATH="$WORK/bin:$PATH"

failed=0
report() { # NAME OK DETAILS
    if [ "$2" = yes ]; then
        echo "ok   $1"
    else
        printf 'FAIL %s\n%s\n' "$1" "$3"
        failed=1
    fi
}
# Runs the demo, as a user does, from the checkout's folder as DIR names it.
DIR="$CHECKOUT"
run_demo() { # ARG...: sets status and err
    : > "$CALLS"
    status=0
    err=$(cd "$DIR" && bash scripts/demo.sh "$@" 2>&1 >/dev/null) || status=$?
}
# The arguments the stub NAME was last called with, joined by '|'.
args_of() {
    awk -v name="$1" 'BEGIN { last = "(not called)" }
                      $0 == name { n = 0; args = ""; getline; inside = 1; next }
                      inside && $0 == "" { inside = 0; last = args; next }
                      inside { args = args (n++ ? "|" : "") $0 }
                      END { print last }' "$CALLS"
}

# A wrong option is a usage error, found before set-up: exit 2, the message and a usage line.
bad() { # MESSAGE ARG...
    local message="$1" ok=no
    shift
    run_demo "$@"
    if [ "$status" = 2 ] && [[ "$err" == *"scripts/demo.sh: $message"* ]] &&
       [[ "$err" == *"usage: scripts/demo.sh [--binder] [--arch x86_64|armhf] "* ]] &&
       [[ "$err" == *" [--shape vendor|system] "* ]] &&
       [ ! -s "$CALLS" ]; then
        ok=yes
    fi
    report "refused: $*" $ok \
        "     status $status, stderr: $err$(printf '\n     calls: ')$(cat "$CALLS")"
}
bad "unknown option '--bogus'" --binder --bogus
bad "unknown option '--bogus'" --bogus
bad "unknown option '--bogus'" --binder --enable a/b/1/2 --bogus
bad "unknown option '-x'" -x
bad "unknown option '--enab'" --enab
bad "unknown option '--enable=yes'" --enable=yes
bad "unknown option '--arch=armhf'" --binder --arch=armhf
bad "--arch needs --binder" --arch armhf
bad "--arch takes x86_64 or armhf, not 'mips'" --binder --arch mips
bad "--arch takes x86_64 or armhf, not ''" --binder --arch
bad "--shape needs --binder" --shape system
bad "--shape takes vendor or system, not 'core'" --binder --shape core
bad "option '--temperatures' needs a value" --binder --temperatures
bad "option '--property' needs a value" --enable --property
bad "--android takes 10 or 14, not '15'" --android 15
bad "--shape system is not built on Android 14 (its servicemanager needs libvintf)" \
    --android 14 --binder --shape system

# What the demo passes on: the program, its arguments.
good() { # STUB EXPECTED_ARGS ARG...
    local program="$1" expected="$2" actual
    shift 2
    run_demo "$@"
    actual=$(args_of "$program")
    report "passed on: $*" "$([ "$status" = 0 ] && [ "$actual" = "$expected" ] && echo yes)" \
        "     status $status, $program got: $actual$(printf '\n     expected: ')$expected"
}
good zelk-hint ""
good zelk-hint "--enable|--temperatures|-0,1|a/b/1/2" --enable --temperatures -0,1 a/b/1/2
good zelk-hint "--property=k=v|-h|--|--x" --property=k=v -h -- --x
good zelk-hint "--library|/l.so|--help" --library /l.so --help
# Android 14 in process: the version reaches cmake, in a build folder of its own.
good zelk-hint "--enable" --android 14 --enable
report "--android 14: cmake gets -DZELK_ANDROID_VERSION=14 and build/demo-inprocess-android14" \
    "$(grep -qx -- -DZELK_ANDROID_VERSION=14 "$CALLS" &&
       grep -qx -- "$CHECKOUT/build/demo-inprocess-android14" "$CALLS" && echo yes)" \
    "     calls: $(cat "$CALLS")"

# The binder demo from the checkout's own path and through the symlink: the VM gets the same
# physical paths, and the build folder that holds OUT is shared.
for DIR in "$CHECKOUT" "$WORK/link"; do
    build="$CHECKOUT/build/demo-driver"
    vm="--timeout|300|--share|$build|--|sh|tools/zelk-hint/binder-demo.sh|$build/out"
    good run.sh "--arch|x86_64|$vm|--no-service|a/b/1/2" --binder --no-service a/b/1/2
    build+=-armhf
    vm="--timeout|300|--share|$build|--|sh|tools/zelk-hint/binder-demo.sh|$build/out"
    good run.sh "--arch|armhf|$vm" --arch armhf --binder
    build+=-system
    vm="--timeout|300|--share|$build|--|sh|tools/zelk-hint/binder-demo.sh|$build/out"
    good run.sh "--arch|armhf|$vm" --arch armhf --binder --shape system
    build="$CHECKOUT/build/demo-driver-android14"
    vm="--timeout|300|--share|$build|--|sh|tools/zelk-hint/binder-demo.sh|$build/out"
    good run.sh "--arch|x86_64|$vm" --binder --android 14
    folders=$(awk '$0 == "cmake" || $0 == "run.sh" { getline; print }' "$CALLS" | sort -u)
    report "cmake and the VM run in the checkout's physical path (from ${DIR#"$WORK"/})" \
        "$([ "$folders" = "$CHECKOUT" ] && echo yes)" "     they ran in: $folders"
done
exit $failed
