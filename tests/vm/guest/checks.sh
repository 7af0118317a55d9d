# shellcheck shell=bash
# Named checks of a guest entry; sourced. CHECK_NAME prefixes the lines.

CHECK_FAILURES=0

# check NAME EXPECTED ACTUAL
check() {
    if [ "$2" = "$3" ]; then
        echo "$CHECK_NAME: ok: $1"
    else
        echo "$CHECK_NAME: FAILED: $1: expected [$2], got [$3]"
        CHECK_FAILURES=$((CHECK_FAILURES + 1))
    fi
}

# The entry's verdict, as its exit status.
checks_done() {
    echo "$CHECK_NAME: $CHECK_FAILURES failed"
    [ "$CHECK_FAILURES" -eq 0 ]
}
