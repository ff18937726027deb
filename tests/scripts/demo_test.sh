#!/usr/bin/env bash
# scripts/demo.sh's own logic, with set-up, cmake, zelk-hint and vm/run.sh stood in by stubs
# that record how they were called: its options are checked and --help answered before any of
# them runs, each choice of options builds its preset and boots the VM the build's cache names,
# zelk-hint gets its arguments as given, and a checkout reached through a symlink hands the VM
# only paths it can see.
# Prints a line per case; exits 1 when any failed.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# A checkout holding the demo and its libraries, reached through a symlink too.
CHECKOUT="$WORK/check out"
mkdir -p "$CHECKOUT/scripts/lib" "$CHECKOUT/vm" "$CHECKOUT/tools/zelk-hint" "$WORK/bin"
cp "$ROOT/scripts/demo.sh" "$CHECKOUT/scripts/"
cp "$ROOT/CMakePresets.json" "$CHECKOUT/"
cp "$ROOT/tools/zelk-hint/usage.txt" "$CHECKOUT/tools/zelk-hint/"
cp "$ROOT/scripts/lib/cmake.sh" "$ROOT/scripts/lib/progress.sh" "$ROOT/scripts/lib/presets.sh" \
    "$ROOT/scripts/lib/hint-options.sh" "$CHECKOUT/scripts/lib/"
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
# cmake --preset NAME (configuring) makes build/NAME with a zelk-hint stub in it and the cache
# entries the demo reads, as the preset's name tells them.
stub "$WORK/bin/cmake" "$(declare -f stub)
if [ \"\$1\" = --preset ]; then
    build=build/\$2 transport=inprocess arch=x86_64
    case \$2 in *driver*) transport=driver ;; esac
    case \$2 in *armhf*) arch=armhf ;; esac
    mkdir -p \"\$build/out\"
    stub \"\$build/out/zelk-hint\" ''
    printf 'ZELK_BINDER_TRANSPORT:STRING=%s\nZELK_ARCH:INTERNAL=%s\n' \$transport \$arch \\
        > \"\$build/CMakeCache.txt\"
fi"
export PATH="$WORK/bin:$PATH"

# shellcheck source=tests/scripts/report.sh
source "$ROOT/tests/scripts/report.sh"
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
# zelk-hint's values, by its rules (tests/tools/hint_value_rules_test.sh holds them to it).
bad "'--temperatures' wants numbers separated by commas, got '1,abc'" --temperatures 1,abc
bad "'--temperatures' wants finite values within float's range" --binder --temperatures=1,1e40
bad "'--temperatures' wants finite values within float's range" --temperatures nan a/b/1/2
bad "'--property' wants KEY=VALUE, got 'noequals'" --enable --property noequals
bad "'--property' wants KEY=VALUE, got '=v'" --property==v
bad "--preset takes one of demo-inprocess demo-driver " --preset driver
bad "--preset takes one of demo-inprocess demo-driver " --preset
bad "--preset names the whole build: --binder goes without it" --preset demo-driver --binder
bad "--preset names the whole build: --binder goes without it" --binder --preset demo-driver
bad "--preset names the whole build: --arch goes without it" --preset demo-driver --arch armhf
bad "--preset names the whole build: --arch goes without it" --arch armhf --preset demo-driver
bad "--preset names the whole build: --shape --binder go without it" --preset demo-driver \
    --shape system --binder

# --help (or -h, wherever it stands before --) prints the demo's options and zelk-hint's, and
# nothing else runs.
help_ok() { # ARG...
    local out status=0 ok=no option
    : > "$CALLS"
    out=$(cd "$DIR" && bash scripts/demo.sh "$@" 2>&1) || status=$?
    if [ "$status" = 0 ] && [ ! -s "$CALLS" ] && [[ "$out" == *"$(cat "$ROOT/tools/zelk-hint/usage.txt")"* ]]; then
        ok=yes
        for option in --binder "--arch x86_64|armhf" "--shape vendor|system" "--android 10|14" "--preset NAME"; do
            [[ "$out" == *$'\n'"  $option "* ]] || ok=no
        done
    fi
    report "help: $*" $ok "     status $status, output: $out$(printf '\n     calls: ')$(cat "$CALLS")"
}
help_ok --help
help_ok -h
help_ok --binder --arch armhf --enable --help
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
good zelk-hint "--property=k=v|--|-h|--x" --property=k=v -- -h --x
good zelk-hint "--library|/l.so" --library /l.so
good zelk-hint "--enable" --preset demo-inprocess --enable

# Each choice of options configures and builds its preset.
built() { # PRESET ARG...
    local preset="$1" actual
    shift
    run_demo "$@"
    actual="$(args_of cmake)"
    report "builds preset $preset: $*" \
        "$([ "$status" = 0 ] && [[ "$actual" == "--build|--preset|$preset|-j|"* ]] && echo yes)" \
        "     status $status, the last cmake call: $actual"
}
built demo-inprocess --enable
built demo-driver --binder
built demo-driver-armhf --binder --arch armhf
built demo-driver-system --binder --shape system
built demo-driver-armhf-system --binder --shape system --arch armhf
built demo-driver-armhf-system --preset demo-driver-armhf-system
built demo-a14-inprocess --android 14 --enable
built demo-a14-driver --binder --android 14
built demo-a14-driver-armhf --binder --android 14 --arch armhf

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
    # A preset's build boots the VM of the architecture its cache names.
    good run.sh "--arch|armhf|$vm" --preset demo-driver-armhf-system
    folders=$(awk '$0 == "cmake" || $0 == "run.sh" { getline; print }' "$CALLS" | sort -u)
    report "cmake and the VM run in the checkout's physical path (from ${DIR#"$WORK"/})" \
        "$([ "$folders" = "$CHECKOUT" ] && echo yes)" "     they ran in: $folders"
done
exit $failed
