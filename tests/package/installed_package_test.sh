#!/bin/sh
# The Debian package once dpkg has installed it: the program, the wrappers
# used as a user would (the sh wrapper sourced, the fish function with no
# set-up at all), the manual page through man, and the completions where
# each shell finds them by itself. .ci/run runs this between installing the
# package and removing it; it changes nothing outside a folder of its own.
#
# usage: installed_package_test.sh

set -u
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tl-package.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/new"
new=$work/new

# A user's shell: the drive directory is the home folder, nothing else set
# but the temporary folder, where the wrapper makes its private one.
as_user() {
    env -i HOME="$work/home" PATH=/usr/bin:/bin TERM=dumb TMPDIR="$work" "$@"
}

[ -x /usr/bin/tl ] || fail "/usr/bin/tl is not installed"
version=$(as_user /usr/bin/tl --version) || fail "tl --version ends with exit code $?"
[ "$version" = "Trelvane 2.3" ] || fail "tl --version says '$version'"

# The sh wrapper, sourced: tl /A carries the new PATH into the shell.
as_user sh -c '
    . /usr/share/trelvane/tl.sh || exit 3
    tl /A "$1" || exit 4
    case ":$PATH:" in *":$1:"*) ;; *) echo "PATH is $PATH"; exit 5 ;; esac' sh "$new" ||
    fail "tl /A through the sh wrapper (exit code $?)"

# A new fish with no config.fish finds the function in vendor_functions.d.
if command -v fish >/dev/null 2>&1; then
    defined=$(as_user fish -c 'functions --details tl')
    [ "$defined" = /usr/share/fish/vendor_functions.d/tl.fish ] ||
        fail "fish does not find the function tl by itself: '$defined'"
    as_user fish -c 'tl /A $argv[1]; or exit 4; contains -- $argv[1] $PATH; or exit 5' "$new" ||
        fail "tl /A through the fish function (exit code $?)"
else
    fail "fish is not installed"
fi

# man finds the page by itself, and formats it without a complaint.
if command -v man >/dev/null 2>&1; then
    where=$(as_user man -w tl 2>&1)
    [ "$where" = /usr/share/man/man1/tl.1.gz ] || fail "man -w tl gives '$where'"
    shown=$(as_user env MANWIDTH=80 man tl 2>"$work/man.err")
    [ ! -s "$work/man.err" ] || fail "man tl complains: $(cat "$work/man.err")"
    printf '%s\n' "$shown" | grep -q 'SHELL WRAPPER' || fail "man tl does not show the page"
else
    fail "man is not installed"
fi

# The completions, where each shell looks without being told.
if [ -f /usr/share/bash-completion/bash_completion ]; then
    as_user bash --norc --noprofile -c '
        . /usr/share/bash-completion/bash_completion
        _completion_loader tl
        complete -p tl' >/dev/null 2>&1 || fail "bash-completion does not find the completion for tl"
fi
if command -v zsh >/dev/null 2>&1; then
    found=$(as_user zsh -fc 'autoload -Uz compinit; compinit -u -D; print -r -- $_comps[tl]')
    [ "$found" = _tl ] || fail "zsh's compinit does not find _tl: '$found'"
fi
if command -v fish >/dev/null 2>&1; then
    as_user fish -c 'complete -C "tl /SI"' | grep -q '^/SIZE' || fail "fish does not find the completion for tl"
fi

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "the installed package works"
