#!/bin/sh
# The POSIX wrapper as shellcheck reads it for sh, bash and ksh, each of
# which sources it, with no finding at all.
#
# usage: shellcheck_test.sh WRAPPER   (the filled-in tl.sh)
# Exit code 77 (skipped) when shellcheck is not installed.

if ! command -v shellcheck >/dev/null 2>&1; then
    echo "SKIP: shellcheck is not installed"
    exit 77
fi
failures=0
for dialect in sh bash ksh; do
    if ! shellcheck --shell="$dialect" --severity=style "$1"; then
        echo "FAIL: shellcheck --shell=$dialect has findings in $1"
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "shellcheck finds nothing in $1 for sh, bash and ksh"
