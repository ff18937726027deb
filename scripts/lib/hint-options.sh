# shellcheck shell=bash
# zelk-hint's rules for its option values (tools/zelk-hint/main.cpp and
# tools/common/TemperatureList.cpp), in bash alone: scripts/demo.sh refuses a wrong value before
# set-up has installed a compiler and before the build has made zelk-hint. The messages are
# zelk-hint's; tests/tools/hint_value_rules_test.sh runs both on the same values.

# The smallest value that strtof turns into inf, 2^128 - 2^103 (FLT_MAX and half its last
# place, which rounds to even, up), as 0.DIGITS x BASE^EXPONENT: in decimal and in binary.
# shellcheck disable=SC2034 # both read by name, in zelk_below_float_limit
ZELK_FLOAT_LIMIT_10="340282356779733661637539395458142568448 39"
ZELK_FLOAT_LIMIT_2="1111111111111111111111111 128"

# An exponent's text as a number to add to: one of over nine digits (far past any float's) is
# cut to 999999999, its sign kept.
zelk_exponent() { # [SIGN]DIGITS
    local sign="${1%%[0-9]*}" digits="${1#[+-]}"
    digits="${digits#"${digits%%[1-9]*}"}"
    [ ${#digits} -le 9 ] || digits=999999999
    echo "${sign#+}${digits:-0}"
}

# Whether 0.DIGITS x BASE^EXPONENT, DIGITS in base BASE (10 or 2), is below float's limit: what
# strtof rounds to a finite float.
zelk_below_float_limit() { # DIGITS EXPONENT BASE
    local digits="${1#"${1%%[1-9]*}"}" exponent="$2" limit_name="ZELK_FLOAT_LIMIT_$3" limit
    local limit_exponent width
    [ -n "$digits" ] || return 0  # zero
    exponent=$((exponent - (${#1} - ${#digits})))
    read -r limit limit_exponent <<< "${!limit_name}"
    [ "$exponent" -le "$limit_exponent" ] || return 1
    [ "$exponent" -eq "$limit_exponent" ] || return 0
    width=$(( ${#digits} > ${#limit} ? ${#digits} : ${#limit} ))
    while [ ${#digits} -lt "$width" ]; do digits+=0; done
    while [ ${#limit} -lt "$width" ]; do limit+=0; done
    [[ "$digits" < "$limit" ]]
}

# What ITEM of a --temperatures list is, as strtof reads the whole of it: "finite", "infinite"
# (inf, nan, or beyond float's range) or "not-a-number" (empty, blanks, other text).
zelk_temperature_kind() { # ITEM
    local text="${1#[+-]}" whole fraction hex bits="" i
    local -A nibble=([0]=0000 [1]=0001 [2]=0010 [3]=0011 [4]=0100 [5]=0101 [6]=0110 [7]=0111
                     [8]=1000 [9]=1001 [a]=1010 [b]=1011 [c]=1100 [d]=1101 [e]=1110 [f]=1111)
    if [[ "${text,,}" =~ ^(inf|infinity|nan|nan\([0-9a-z_]*\))$ ]]; then
        echo infinite
    elif [[ "$text" =~ ^0[xX]([0-9a-fA-F]*)(\.([0-9a-fA-F]*))?([pP]([+-]?[0-9]+))?$ ]] &&
         [ -n "${BASH_REMATCH[1]}${BASH_REMATCH[3]}" ]; then
        whole="${BASH_REMATCH[1],,}" fraction="${BASH_REMATCH[3],,}"
        hex="$whole$fraction"
        for ((i = 0; i < ${#hex}; i++)); do bits+=${nibble[${hex:i:1}]}; done
        if zelk_below_float_limit "$bits" \
            $(( 4 * ${#whole} + $(zelk_exponent "${BASH_REMATCH[5]:-0}") )) 2; then
            echo finite
        else
            echo infinite
        fi
    elif [[ "$text" =~ ^([0-9]*)(\.([0-9]*))?([eE]([+-]?[0-9]+))?$ ]] &&
         [ -n "${BASH_REMATCH[1]}${BASH_REMATCH[3]}" ]; then
        whole="${BASH_REMATCH[1]}" fraction="${BASH_REMATCH[3]}"
        if zelk_below_float_limit "$whole$fraction" \
            $(( ${#whole} + $(zelk_exponent "${BASH_REMATCH[5]:-0}") )) 10; then
            echo finite
        else
            echo infinite
        fi
    else
        echo not-a-number
    fi
}

# zelk-hint's message for the value of OPTION (--property, --temperatures; others take any),
# or nothing when it takes VALUE.
zelk_hint_value_error() { # OPTION VALUE
    local item rest
    case "$1" in
        --property)
            [[ "$2" == [!=]*=* ]] || echo "'--property' wants KEY=VALUE, got '$2'" ;;
        --temperatures)
            rest="$2,"
            while [ -n "$rest" ]; do
                item="${rest%%,*}" rest="${rest#*,}"
                case "$(zelk_temperature_kind "$item")" in
                    not-a-number)
                        echo "'--temperatures' wants numbers separated by commas, got '$2'"
                        return ;;
                    infinite)
                        echo "'--temperatures' wants finite values within float's range" \
                             "(-3.40282e+38 to 3.40282e+38), got '$item' in '$2'"
                        return ;;
                esac
            done ;;
    esac
}
