#!/usr/bin/env bash
# scripts/demo.sh checks zelk-hint's option values before the build, by rules of its own in bash
# (scripts/lib/hint-options.sh): for each value here, zelk-hint itself and those rules must judge
# alike, with the same message. Values at float's edges, in both of strtof's syntaxes.
#
#   hint_value_rules_test.sh ZELK_HINT [EMULATOR]...
#
# Prints a line per value that they judge apart and one summary line; exits 1 when any.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# shellcheck source=scripts/lib/hint-options.sh
source "$ROOT/scripts/lib/hint-options.sh"
hint="${1:?usage: hint_value_rules_test.sh ZELK_HINT [EMULATOR]...}"
shift
emulator=("$@")
failed=0 judged=0

# What zelk-hint says of OPTION VALUE: its usage error's message, or nothing when it took the
# value (and then failed on the library, which does not exist).
hint_says() { # OPTION VALUE
    local err status=0
    err=$("${emulator[@]}" "$hint" --no-service "$1" "$2" \
          --library /nonexistent/libzelksvc.so 2>&1 >/dev/null) || status=$?
    if [ "$status" = 2 ]; then sed -n '1s/^zelk-hint: //p' <<< "$err"; fi
}

while IFS='|' read -r option value; do
    ours=$(zelk_hint_value_error "$option" "$value")
    theirs=$(hint_says "$option" "$value")
    judged=1
    if [ "$ours" != "$theirs" ]; then
        printf 'FAIL %s %s\n     zelk-hint: %s\n     the demo:  %s\n' "$option" "'$value'" \
            "${theirs:-(takes it)}" "${ours:-(takes it)}"
        failed=1
    fi
done <<'VALUES'
--property|a=b
--property|ro.x=
--property|a==b
--property|=b
--property|==
--property|ro.x
--property|
--temperatures|36.5,-0,41.25
--temperatures|+1,-.5,1.,1e5,1E+05,2e-3
--temperatures|0x1p-149,-0x0p+0,0x.8,0X1.8P1,0xAbC
--temperatures|1e-50,1e-99999999999,0e99999999999
--temperatures|3.4028235e38,3.4028235677973366e38,340282356779733661637539395458142568447
--temperatures|0x1.fffffep127,0x1.fffffefp127,0xffffff7ffp92
--temperatures|340282356779733661637539395458142568448
--temperatures|3.40282357e38
--temperatures|1,1e40
--temperatures|-1e39
--temperatures|1e99999999999999
--temperatures|0x1.ffffffp127
--temperatures|0xffffff8p100
--temperatures|0x1p128
--temperatures|nan
--temperatures|1,NAN(12ab)
--temperatures|INF
--temperatures|-Infinity
--temperatures|infinit
--temperatures|1,abc
--temperatures|1.5,,2
--temperatures|
--temperatures|1,
--temperatures|1, 2
--temperatures|1 ,2
--temperatures|1e
--temperatures|.
--temperatures|0x
--temperatures|0x1p
--temperatures|1.2.3
--temperatures|--1
--temperatures|1e40,abc
--temperatures|abc,1e40
VALUES
[ "$judged" = 1 ] || { echo "FAIL no value judged"; exit 1; }
if [ "$failed" = 0 ]; then echo "ok   zelk-hint and the demo judge every value alike"; fi
exit $failed
