#!/bin/sh
# The manual page as man shows it: no complaint from the formatters, every
# command and variable of the program in it, and nothing left unfilled in
# the manual page and the wrappers.
#
# usage: manual_test.sh BUILD_SHELL_DIR   (the folder of the filled-in tl.1)
# Exit code 77 (skipped) when no roff formatter is installed.

set -u
built=$1
page=$built/tl.1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for file in "$page" "$built/tl.sh" "$built/tl.fish"; do
    left=$(grep -n '@[A-Z_][A-Z_]*@' "$file") && fail "$file is not filled in: $left"
done

checked=
if command -v mandoc >/dev/null 2>&1; then
    checked=1
    complaints=$(mandoc -Tlint -W warning "$page" 2>&1) || fail "mandoc: $complaints"
    [ -z "$complaints" ] || fail "mandoc: $complaints"
fi
if command -v groff >/dev/null 2>&1; then
    checked=1
    complaints=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || fail "groff: $complaints"
    [ -z "$complaints" ] || fail "groff: $complaints"
fi
if [ -z "$checked" ]; then
    echo "SKIP: neither mandoc nor groff is installed"
    exit 77
fi

if command -v man >/dev/null 2>&1; then
    shown=$(MANWIDTH=80 man -l "$page" 2>"$built/man.err" | col -b) || fail "man -l failed: $(cat "$built/man.err")"
    [ ! -s "$built/man.err" ] || fail "man -l complains: $(cat "$built/man.err")"
    for word in /INFO /SIZE /Q /S /E /A /D '/?' --help --version do.bat PATH.CFG PATH.HLP \
        TRELVANE_DRIVE TRELVANE_MEMORY TRELVANE_PSP TRELVANE_DOSVER TRELVANE_BATCH TRELVANE_HELP_DIR \
        --undo 'EXIT STATUS' 'SHELL WRAPPER'; do
        printf '%s\n' "$shown" | grep -qF -- "$word" || fail "the manual page does not mention $word"
    done
fi

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "the manual page is clean"
