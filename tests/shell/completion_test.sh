#!/bin/sh
# The completions of tl in one shell, as the shell finds them by itself in an
# installed prefix: bash through bash-completion's loader, zsh through
# compinit, fish through its vendor folders (complete -C), elvish's module
# tl as elvish finds it (its completer called as the editor calls it) and
# xonsh's completer from tl.xsh (called with the context xonsh gives it).
# Each case is a command line and the candidates the shell then offers.
# (tcsh's completion is a complete line of tl.tcsh, which only tcsh's line
# editor runs.)
#
# usage: completion_test.sh SHELL CMAKE BUILD_DIR
#   SHELL      bash, zsh, fish, elvish or xonsh
#   CMAKE      the cmake that installs the build
#   BUILD_DIR  the build to install into a prefix of the test's own
# Exit code 77 (skipped) when the shell, bash-completion (for bash) or zsh's
# zpty module (for zsh) is missing.

set -u
shell_name=$1
cmake=$2
build=$3
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v "$shell_name" >/dev/null 2>&1; then
    echo "SKIP: $shell_name is not installed"
    exit 77
fi
bash_completion=
if [ "$shell_name" = bash ]; then
    for candidate in /usr/share/bash-completion/bash_completion /usr/local/share/bash-completion/bash_completion; do
        if [ -f "$candidate" ]; then bash_completion=$candidate; break; fi
    done
    if [ -z "$bash_completion" ]; then
        echo "SKIP: bash-completion is not installed"
        exit 77
    fi
fi
if [ "$shell_name" = zsh ] && ! zsh -fc 'zmodload zsh/zpty' 2>/dev/null; then
    echo "SKIP: zsh has no zpty module"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tl-completion-$shell_name.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P) || exit 2
prefix=$work/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    exit 2
fi

# A PATH with an empty entry, a repeated one and one with a blank in it, and
# a folder with two directories and a file to stand in.
mkdir -p "$work/path/alpha" "$work/path/beta" "$work/path/with space" "$work/here/dir1" "$work/here/dir2" \
    "$work/home" "$work/config" "$work/data"
: >"$work/here/file1"
test_path="$work/path/alpha:$work/path/beta::$work/path/with space:$work/path/alpha:/usr/bin:/bin"
path_entries="$work/path/alpha
$work/path/beta
$work/path/with space
/usr/bin
/bin"

# The candidates for a command line, one a line, each once, sorted, without
# fish's descriptions and the slash that marks a directory.
candidates() (
    line=$1
    cd "$work/here" || exit 2
    set -- env -i HOME="$work/home" TERM=dumb PATH="$test_path" \
        XDG_DATA_DIRS="$prefix/share" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
    case $shell_name in
        bash)
            # bash-completion's loader, as on Tab for a command without a
            # completion yet, then the function it bound, as readline calls it.
            "$@" BASH_COMPLETION_USER_DIR="$work/none" bash --norc --noprofile -c '
                . "$1" || exit 2
                COMP_LINE=$2
                COMP_POINT=${#COMP_LINE}
                read -ra COMP_WORDS <<<"$COMP_LINE"
                [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
                COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
                _completion_loader tl
                binding=$(complete -p tl 2>/dev/null) || { echo "no completion for tl" >&2; exit 2; }
                [[ $binding =~ -F\ ([^ ]+) ]] || exit 2
                COMPREPLY=()
                "${BASH_REMATCH[1]}" tl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
                for candidate in "${COMPREPLY[@]}"; do printf "%s\n" "$candidate"; done
            ' bash "$bash_completion" "$line" ;;
        zsh)
            "$@" zsh -f "$here/zsh_completion_capture.zsh" "$prefix/share/zsh/site-functions" "$line" ;;
        fish)
            "$@" fish -c 'complete -C $argv[1]' "$line" | cut -f1 ;;
        elvish)
            words=
            for word in $line; do words="$words '$word'"; done
            case $line in *' ') words="$words ''" ;; esac
            "$@" elvish -norc -c "use tl; tl:complete$words" | sed 's/^▶ //; s/^'"'"'//; s/'"'"'$//' ;;
        xonsh)
            "$@" xonsh --no-rc -c "source '$prefix/share/trelvane/tl.xsh'
from xonsh.parsers.completion_context import CommandContext, CommandArg
words = '$line'.split(' ')
context = CommandContext(tuple(CommandArg(w) for w in words[:-1]), len(words) - 1, words[-1])
for candidate in _tl_xonsh['complete'].__wrapped__(context) or ():
    print(candidate)" ;;
    esac | sed 's|/$||' | LC_ALL=C sort -u
)

# As the shell inserts a candidate: bash and zsh quote a blank, fish quotes
# on insertion and lists the text as it is.
as_inserted() {
    case $shell_name in
        fish | elvish | xonsh) printf '%s\n' "$1" ;;
        *) printf '%s\n' "$1" | sed 's/ /\\ /g' ;;
    esac | sed '/^$/d' | LC_ALL=C sort -u
}

failures=0
check() { # NAME LINE EXPECTED (one a line)
    actual=$(candidates "$2")
    expected=$(as_inserted "$3")
    if [ "$actual" != "$expected" ]; then
        echo "FAIL [$shell_name] $1: for '$2'"
        echo "  expected: $(printf '%s' "$expected" | tr '\n' '|')"
        echo "  offered:  $(printf '%s' "$actual" | tr '\n' '|')"
        failures=$((failures + 1))
    fi
}

all_options='/A
/D
/E
/Q
/S
/SIZE
/INFO
--help
--undo
--version'

check "the first argument offers every option" "tl " "$all_options"
check "DOS options in any letter case" "tl /s" "/S
/SIZE"
check "an option begun" "tl /SI" "/SIZE"
check "a host option begun" "tl --v" "--version"
check "/A offers directories, not files" "tl /a " "dir1
dir2"
check "/A offers directories under a path begun" "tl /A $work/here/d" "$work/here/dir1
$work/here/dir2"
check "/D offers the PATH's entries, each once" "tl /D " "$path_entries"
check "/D offers the entries that begin so" "tl /D $work/path/w" "$work/path/with space"
check "/A before /D, as the program tests them" "tl /d/a " "dir1
dir2"
check "an option tested before /A wins" "tl /S/A " ""
check "/Q before /D" "tl /Q/D " ""
check "/E takes no directory" "tl /E " ""
check "nothing after the directory argument" "tl /A dir1 " ""

# fish loads the function itself from vendor_functions.d, with no line in
# config.fish.
if [ "$shell_name" = fish ]; then
    found=$(cd "$work/here" && env -i HOME="$work/home" PATH=/usr/bin:/bin XDG_DATA_DIRS="$prefix/share" \
        XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" fish -c 'functions --details tl' 2>&1)
    if [ "$found" != "$prefix/share/fish/vendor_functions.d/tl.fish" ]; then
        echo "FAIL [fish] the function tl is not loaded from vendor_functions.d: $found"
        failures=$((failures + 1))
    fi
fi

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "the completions in $shell_name offer what they should"
