# shellcheck shell=bash
# The scripts' tests print a line per case and exit 1 when any failed: report records one case.
failed=0
report() { # NAME OK(yes when it passed) DETAILS
    if [ "$2" = yes ]; then
        echo "ok   $1"
    else
        printf 'FAIL %s\n%s\n' "$1" "$3"
        failed=1
    fi
}
