#!/bin/sh
# The tl shell function in one shell, against the program as built and
# against a stand-in program that leaves a do.bat of the test's choosing:
# what reaches the shell's PATH, and what never does.
#
# usage: wrapper_test.sh SHELL PROGRAM CMAKE SHELL_SOURCE_DIR
#   SHELL             bash, dash, zsh, ksh or fish
#   PROGRAM           the built tl
#   CMAKE             the cmake that fills in the wrapper
#   SHELL_SOURCE_DIR  the folder of tl.sh.in, tl.fish.in, wrapper_files.cmake
# Exit code 77 (skipped) when the shell is not installed.

set -u
shell_name=$1
program=$2
cmake=$3
source_dir=$4

shell_binary=$(command -v "$shell_name" 2>/dev/null) || shell_binary=
if [ -z "$shell_binary" ]; then
    echo "SKIP: $shell_name is not installed"
    exit 77
fi
case $shell_name in
    fish) template=$source_dir/tl.fish.in ;;
    *) template=$source_dir/tl.sh.in ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/tl-wrapper-$shell_name.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P) || exit 2
mkdir -p "$work/drive" "$work/home" "$work/cwd" "$work/help" "$work/fake" "$work/xdg"

# The program opens the controlling terminal for its screens; the cases here
# need none, and a developer's terminal is left alone.
detach=
if command -v setsid >/dev/null 2>&1; then detach='setsid -w'; fi

make_wrapper() { # OUTPUT PROGRAM
    "$cmake" -DTEMPLATE="$template" -DOUTPUT="$1" -DPROGRAM="$2" \
        -DHELP_DIRECTORY="$work/help" -P "$source_dir/wrapper_files.cmake" || exit 2
}
make_wrapper "$work/real-wrapper" "$program"
make_wrapper "$work/fake-wrapper" "$work/fake/tl"

# The stand-in: notes how it was started, then leaves the do.bat and exit
# code the case asks for. It is started with the PATH in DOS form, so it
# names every command it uses by its full path.
cat >"$work/fake/tl" <<'EOF'
#!/bin/sh
{
    printf 'cwd=%s\n' "$(pwd)"
    printf 'PATH=%s\n' "$PATH"
    printf 'TRELVANE_DRIVE=%s\n' "${TRELVANE_DRIVE-(unset)}"
    printf 'TRELVANE_MEMORY=%s\n' "${TRELVANE_MEMORY-(unset)}"
    [ -n "${TELL_HOME-}" ] && printf 'HOME=%s\n' "${HOME-(unset)}"
    for argument; do printf 'arg=%s\n' "$argument"; done
} >"$FAKE_DIR/seen"
if [ -e "$FAKE_DIR/do.bat" ]; then
    /bin/cp "$FAKE_DIR/do.bat" "$FAKE_DRIVE/do.bat"
fi
exit "$FAKE_CODE"
EOF
chmod +x "$work/fake/tl"

failures=0
fail() {
    echo "FAIL [$shell_name] $case_name: $*"
    failures=$((failures + 1))
}

# Settings of the case being run; each case starts from these.
reset_case() {
    case_drive=$work/drive
    case_home=$work/home
    unset case_memory
    case_prelude=
    tell_home=
    fake_code=0
    rm -f "$work/fake/do.bat" "$work/fake/seen"
    rm -rf "$work/drive" && mkdir "$work/drive"
}

# run_tl WRAPPER START_PATH ARGUMENT... : sources the wrapper in a fresh
# shell started in $work/cwd with PATH=START_PATH, calls tl with the
# arguments and leaves "code=", "PATH=" and "PWD=" lines in $work/out and
# the shell's standard error in $work/err.
run_tl() {
    wrapper=$1
    start_path=$2
    shift 2
    if [ -n "${case_drive+set}" ]; then drive_setting=TRELVANE_DRIVE=$case_drive; else drive_setting=TL_TEST_NO_DRIVE=1; fi
    if [ -n "${case_memory+set}" ]; then memory_setting=TRELVANE_MEMORY=$case_memory; else memory_setting=TL_TEST_NO_MEMORY=1; fi
    case $shell_name in
        fish)
            script="$case_prelude"'
                    source $argv[1]; set -gx PATH (string split -n : -- $argv[2])
                    tl $argv[3..-1]; set -l code $status; set -l now (string join : -- $PATH)
                    printf "code=%s\nPATH=%s\nPWD=%s\n" $code "$now" (pwd)' ;;
        *)
            script="$case_prelude"'
                    . "$1"; PATH=$2; shift 2; tl "$@"; code=$?
                    printf "code=%s\nPATH=%s\nPWD=%s\n" "$code" "$PATH" "$(pwd)"' ;;
    esac
    set -- "$wrapper" "$start_path" "$@"
    case $shell_name in
        fish) set -- --no-config -c "$script" "$@" ;;
        zsh) set -- -f -c "$script" zsh "$@" ;;
        *) set -- -c "$script" "$shell_name" "$@" ;;
    esac
    (
        cd "$work/cwd" &&
        $detach env -i HOME="$case_home" "$drive_setting" "$memory_setting" PATH="$start_path" \
            XDG_CONFIG_HOME="$work/xdg" XDG_DATA_HOME="$work/xdg" XDG_CACHE_HOME="$work/xdg" \
            FAKE_DIR="$work/fake" TELL_HOME="${tell_home-}" FAKE_DRIVE="${case_drive:-$case_home}" FAKE_CODE="$fake_code" \
            "$shell_binary" "$@" </dev/null >"$work/out" 2>"$work/err"
    )
}

field() { # NAME: the value of the NAME= line in $work/out
    sed -n "s/^$1=//p" "$work/out"
}

expect_result() { # CODE PATH
    got_code=$(field code)
    got_path=$(field PATH)
    [ "$got_code" = "$1" ] || fail "exit code $got_code, wanted $1 (stderr: $(cat "$work/err"))"
    [ "$got_path" = "$2" ] || fail "PATH '$got_path', wanted '$2'"
    [ "$(field PWD)" = "$work/cwd" ] || fail "the shell was left in $(field PWD)"
}

expect_quiet() {
    [ ! -s "$work/err" ] || fail "unexpected standard error: $(cat "$work/err")"
}

expect_complaint() { # TEXT that standard error must hold
    grep -qF -- "$1" "$work/err" || fail "standard error does not say '$1': $(cat "$work/err")"
}

# --- The real program -------------------------------------------------------

# case_name | start PATH | exit code | PATH afterwards | arguments
real_case() {
    reset_case
    case_name=$1 start=$2 want_code=$3 want_path=$4
    shift 4
    run_tl "$work/real-wrapper" "$start" "$@"
    expect_result "$want_code" "$want_path"
}
real_case "/A adds a : entry" /usr/bin:/bin 0 /usr/bin:/bin:/opt/demo/bin /A /opt/demo/bin
real_case "/A to an empty PATH" '' 0 /opt/demo/bin /A /opt/demo/bin
real_case "/D takes an entry out of the middle" /usr/bin:/opt/demo/bin:/bin 0 /usr/bin:/bin /D /opt/demo/bin
real_case "/D takes the last entry out" /usr/bin:/opt/demo/bin 0 /usr/bin /D /opt/demo/bin
real_case "/D of a directory the PATH lacks" /usr/bin:/bin 0 /usr/bin:/bin /D /opt/demo/bin
real_case "a new path, in upper case as on DOS" /usr/bin 0 /OPT/X:/USR/BIN '/opt/x;/usr/bin'
real_case "a single directory ended by ;" /usr/bin 0 /OPT/X '/opt/x;'
real_case "/S shows the PATH and changes nothing" /usr/bin:/bin 1 /usr/bin:/bin /S
real_case "/A without a directory changes nothing" /usr/bin:/bin 1 /usr/bin:/bin /A
real_case "command substitution in a directory is text" /usr/bin 0 '/usr/bin:$(touch SOMEFILE)' /A '$(touch SOMEFILE)'
real_case "backquotes in a directory are text" /usr/bin 0 '/usr/bin:`touch OTHERFILE`' /A '`touch OTHERFILE`'
real_case "quotes, globs and variables are text" /usr/bin 0 "/usr/bin:\$HOME/*'\"x" /A "\$HOME/*'\"x"

case_name="the command tl names the function"
case $shell_name in
    fish) set -- --no-config -c 'source $argv[1]; type -t tl' ;;
    zsh) set -- -f -c '. "$1"; command -v tl' zsh ;;
    *) set -- -c '. "$1"; command -v tl' "$shell_name" ;;
esac
named=$(env -i HOME="$work/home" PATH=/usr/bin:/bin XDG_CONFIG_HOME="$work/xdg" XDG_DATA_HOME="$work/xdg" \
    "$shell_binary" "$@" "$work/real-wrapper" 2>&1)
case $shell_name in
    fish) [ "$named" = function ] || fail "type -t tl says '$named'" ;;
    *) [ "$named" = tl ] || fail "command -v tl says '$named'" ;;
esac

reset_case
case_name="a drive directory the program cannot write to"
case_drive=$work/missing
run_tl "$work/real-wrapper" /usr/bin:/bin /A /opt/demo/bin
expect_result 2 /usr/bin:/bin

reset_case
case_name="the home directory stands for the drive"
unset case_drive
run_tl "$work/real-wrapper" /usr/bin /A /opt/demo/bin
expect_result 0 /usr/bin:/opt/demo/bin
[ -f "$work/home/do.bat" ] || fail "no do.bat in the home directory"

reset_case
case_name="a relative drive directory is the user's, not the program's"
mkdir -p "$work/cwd/relative"
case_drive=relative
run_tl "$work/real-wrapper" /usr/bin /A /opt/demo/bin
expect_result 0 /usr/bin:/opt/demo/bin
[ -f "$work/cwd/relative/do.bat" ] || fail "do.bat not written in the relative drive directory"
rm -rf "$work/cwd/relative"

reset_case
case_name="DO.BAT in capitals serves as do.bat"
printf '@exit' >"$work/drive/DO.BAT"
run_tl "$work/real-wrapper" /usr/bin /A /opt/demo/bin
expect_result 0 /usr/bin:/opt/demo/bin
if [ -e "$work/drive/do.bat" ] && [ ! "$work/drive/do.bat" -ef "$work/drive/DO.BAT" ]; then
    fail "a second do.bat was made beside DO.BAT"
fi

reset_case
case_name="two do.bat files in different cases are not guessed between"
printf '@exit' >"$work/drive/DO.BAT"
printf '@exit' >"$work/drive/Do.bat"
if [ ! "$work/drive/DO.BAT" -ef "$work/drive/Do.bat" ]; then
    run_tl "$work/real-wrapper" /usr/bin /A /opt/demo/bin
    expect_result 0 /usr/bin
    expect_complaint "more than one do.bat"
fi

# --- A do.bat of the test's choosing ---------------------------------------

# case_name | exit code of the program | do.bat (printf format, or "none")
#   | PATH afterwards | complaint on standard error ("" for none)
blanks64='                                                                '
fake_case() {
    reset_case
    case_name=$1 fake_code=$2 content=$3 want_path=$4 complaint=$5
    if [ "$content" != none ]; then
        # shellcheck disable=SC2059
        printf "$content" >"$work/fake/do.bat"
    fi
    run_tl "$work/fake-wrapper" /usr/bin:/bin
    expect_result "$fake_code" "$want_path"
    if [ -n "$complaint" ]; then expect_complaint "$complaint"; else expect_quiet; fi
}
fake_case "@exit changes nothing" 0 '@exit' /usr/bin:/bin ''
fake_case "a stored path loses its padding" 0 "@PATH=/a;/b$blanks64" /a:/b ''
fake_case "the quick edit's padding to 150" 0 "@PATH=/a$blanks64$blanks64$blanks64" /a ''
fake_case "empty entries are dropped" 0 '@PATH=;/a;;/b;' /a:/b ''
fake_case "only trailing blanks go" 0 '@PATH= /a b ;/c  ' ' /a b :/c' ''
fake_case "an empty path empties PATH" 0 '@PATH=' '' ''
fake_case "shell syntax in do.bat is text" 0 '@PATH=/x;$(touch pwned);`touch pwned2`;$(rm -rf ~)' \
    '/x:$(touch pwned):`touch pwned2`:$(rm -rf ~)' ''
fake_case "a command that is not PATH" 0 'echo hacked; touch pwned' /usr/bin:/bin 'neither'
fake_case "@path in lower case is not what the program writes" 0 '@path=/a' /usr/bin:/bin 'neither'
fake_case "a second line" 0 '@PATH=/a\n/b' /usr/bin:/bin 'more than one line'
fake_case "a DOS line end" 0 '@PATH=/a\r\n' /usr/bin:/bin 'more than one line'
fake_case "@exit with a line end" 0 '@exit\n' /usr/bin:/bin 'more than one line'
fake_case "an empty do.bat" 0 '' /usr/bin:/bin 'neither'
fake_case "a PATH from a run that ended with exit code 1" 1 '@PATH=/evil' /usr/bin:/bin ''
fake_case "a PATH from a run that ended with exit code 2" 2 '@PATH=/evil' /usr/bin:/bin ''
fake_case "no do.bat after exit code 0" 0 none /usr/bin:/bin 'cannot read'

reset_case
case_name="a do.bat that is a directory"
mkdir "$work/drive/do.bat"
run_tl "$work/fake-wrapper" /usr/bin:/bin
expect_result 0 /usr/bin:/bin
expect_complaint 'cannot read'

reset_case
case_name="the program gets the PATH in DOS form, its arguments, the help folder"
printf '@exit' >"$work/fake/do.bat"
# fish reads an empty entry of PATH as "." itself.
case $shell_name in
    fish) start=/usr/bin:/bin dos_start='/usr/bin;/bin' ;;
    *) start=/usr/bin::/bin dos_start='/usr/bin;;/bin' ;;
esac
run_tl "$work/fake-wrapper" "$start" 'two words' '*' '' '$HOME'
expect_result 0 "$start"
seen=$(cat "$work/fake/seen")
want="cwd=$work/help
PATH=$dos_start
TRELVANE_DRIVE=$work/drive
TRELVANE_MEMORY=(unset)
arg=two words
arg=*
arg=
arg=\$HOME"
[ "$seen" = "$want" ] || fail "the program saw
$seen
and not
$want"

# case_name | TRELVANE_MEMORY | what the program sees
memory_case() {
    reset_case
    case_name=$1 case_memory=$2
    printf '@exit' >"$work/fake/do.bat"
    run_tl "$work/fake-wrapper" /usr/bin:/bin
    grep -qxF "TRELVANE_MEMORY=$3" "$work/fake/seen" ||
        fail "the program saw $(grep TRELVANE_MEMORY "$work/fake/seen")"
}
memory_case "a memory image named from where the user stands" image.bin "$work/cwd/image.bin"
memory_case "a memory image by its full name" /images/dos.bin /images/dos.bin
memory_case "an empty memory setting stays empty" '' ''

reset_case
case_name="without HOME the program is told the account's home"
account_home=$(getent passwd "$(id -u)" 2>/dev/null | cut -d: -f6)
if [ -n "$account_home" ]; then
    # The stand-in leaves no do.bat here, so the account's home is only read.
    unset case_drive
    case_home=
    tell_home=1
    run_tl "$work/fake-wrapper" /usr/bin:/bin
    # zsh and fish make up HOME themselves when it is empty.
    grep -qxF "TRELVANE_DRIVE=$account_home" "$work/fake/seen" ||
        { grep -qxF "TRELVANE_DRIVE=(unset)" "$work/fake/seen" && grep -qxF "HOME=$account_home" "$work/fake/seen"; } ||
        fail "the program saw $(grep -e TRELVANE_DRIVE -e HOME "$work/fake/seen")"
fi

reset_case
case_name="a cd function of the user's is not called"
case $shell_name in
    fish) case_prelude='function cd; echo "cd called" >&2; return 1; end;' ;;
    *) case_prelude='cd() { echo "cd called" >&2; return 1; };' ;;
esac
printf '@exit' >"$work/fake/do.bat"
run_tl "$work/fake-wrapper" /usr/bin:/bin
expect_result 0 /usr/bin:/bin
expect_quiet
grep -qxF "cwd=$work/help" "$work/fake/seen" || fail "the program ran in $(grep cwd= "$work/fake/seen")"

if [ "$shell_name" != fish ]; then
    reset_case
    case_name="a caller under set -eu goes on"
    case_prelude='set -eu;'
    printf '@exit' >"$work/fake/do.bat"
    run_tl "$work/fake-wrapper" /usr/bin:/bin
    expect_result 0 /usr/bin:/bin
fi

# Nothing in do.bat or a directory argument ever ran.
stray=$(find "$work" -name 'SOMEFILE' -o -name 'OTHERFILE' -o -name 'pwned*')
[ -z "$stray" ] || { case_name="nothing ran"; fail "files were made: $stray"; }

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed in $shell_name"
    exit 1
fi
echo "all wrapper cases passed in $shell_name"
