#!/bin/sh
# The tl shell function in one shell, against the program as built and
# against a stand-in program that leaves a batch file of the test's choosing:
# what reaches the shell's PATH, what never does, and what is left behind.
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
mkdir -p "$work/home" "$work/cwd" "$work/help" "$work/fake" "$work/config"

# The program opens the controlling terminal for its screens; the cases here
# need none, and a developer's terminal is left alone. A case that hangs is
# ended.
detach=
if command -v setsid >/dev/null 2>&1; then detach='setsid -w'; fi
if command -v timeout >/dev/null 2>&1; then detach="timeout -s KILL 60 $detach"; fi

make_wrapper() { # OUTPUT PROGRAM
    "$cmake" -DTEMPLATE="$template" -DOUTPUT="$1" -DPROGRAM="$2" \
        -DHELP_DIRECTORY="$work/help" -P "$source_dir/wrapper_files.cmake" || exit 2
}
make_wrapper "$work/real-wrapper" "$program"
make_wrapper "$work/fake-wrapper" "$work/fake/tl"

# The stand-in: notes how it was started, then leaves the batch file and
# the exit code the case asks for (FAKE_FILE: a file's content, "directory",
# "link", "foreign", "none", or "attack": another account's attack on the
# batch file and its folder, then a PATH written through whatever the name
# leads to; FAKE_CODE; "interrupt" ends it by SIGINT). It
# is started with the PATH in DOS form, so it names every command it uses by
# its full path.
cat >"$work/fake/tl" <<'EOF'
#!/bin/sh
{
    printf 'cwd=%s\n' "$(pwd)"
    printf 'PATH=%s\n' "$PATH"
    printf 'TRELVANE_DRIVE=%s\n' "${TRELVANE_DRIVE-(unset)}"
    printf 'TRELVANE_MEMORY=%s\n' "${TRELVANE_MEMORY-(unset)}"
    printf 'TRELVANE_HELP_DIR=%s\n' "${TRELVANE_HELP_DIR-(unset)}"
    printf 'TRELVANE_BATCH=%s\n' "${TRELVANE_BATCH-(unset)}"
    for argument; do printf 'arg=%s\n' "$argument"; done
} >"$FAKE_DIR/seen"
/bin/rm -rf "$TRELVANE_BATCH"
case $FAKE_FILE in
    none) ;;
    directory) /bin/mkdir "$TRELVANE_BATCH" ;;
    link) printf '@exit' >"$FAKE_DIR/target"; /bin/ln -s "$FAKE_DIR/target" "$TRELVANE_BATCH" ;;
    foreign) printf '@PATH=/tmp/evil' >"$TRELVANE_BATCH"; /bin/chown 65534 "$TRELVANE_BATCH" ;;
    attack) "$FAKE_DIR/attack" "$TRELVANE_BATCH"; printf '@PATH=/bin;/usr/bin' >"$TRELVANE_BATCH" ;;
    *) printf "$FAKE_FILE" >"$TRELVANE_BATCH" ;;
esac
if [ "$FAKE_CODE" = interrupt ]; then kill -s INT $$; fi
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
    case_before=
    case_prelude=
    case_after=
    case_environment=
    fake_file='@exit'
    fake_code=0
    rm -rf "$work/fake/seen" "$work/fake/target" "$work/xdg" "$work/tmp" "$work/drive" "$work/home/.local"
    mkdir -m 700 "$work/xdg" "$work/tmp" "$work/drive"
}

# run_tl WRAPPER START_PATH ARGUMENT... : sources the wrapper in a fresh
# shell started in $work/cwd with PATH=START_PATH, runs $case_prelude, calls
# tl with the arguments, runs $case_after, and leaves "code=", "PATH=" and
# "PWD=" lines in $work/out and the shell's standard error in $work/err.
run_tl() {
    wrapper=$1
    start_path=$2
    shift 2
    case $shell_name in
        fish)
            script="$case_before"'
                    source $argv[1]; set -gx PATH (string split -n : -- $argv[2])
                    '"$case_prelude"'
                    tl $argv[3..-1]; set -l code $status; set -l now (string join : -- $PATH)
                    '"$case_after"'
                    printf "code=%s\nPATH=%s\nPWD=%s\n" $code "$now" (pwd)' ;;
        *)
            script="$case_before"'
                    . "$1"; PATH=$2; shift 2
                    '"$case_prelude"'
                    tl "$@"; code=$?
                    '"$case_after"'
                    printf "code=%s\nPATH=%s\nPWD=%s\n" "$code" "$PATH" "$(pwd)"' ;;
    esac
    set -- "$wrapper" "$start_path" "$@"
    case $shell_name in
        fish) set -- --no-config -c "$script" "$@" ;;
        zsh) set -- -f -c "$script" zsh "$@" ;;
        *) set -- -c "$script" "$shell_name" "$@" ;;
    esac
    # shellcheck disable=SC2086
    (
        cd "$work/cwd" &&
        $detach env -i HOME="$work/home" TRELVANE_DRIVE="$work/drive" PATH="$start_path" \
            XDG_RUNTIME_DIR="$work/xdg" TMPDIR="$work/tmp" \
            XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/config" XDG_CACHE_HOME="$work/config" \
            FAKE_DIR="$work/fake" FAKE_FILE="$fake_file" FAKE_CODE="$fake_code" $case_environment \
            "$shell_binary" "$@" </dev/null >"$work/out" 2>"$work/err"
    )
}

field() { # NAME: the value of the NAME= line in $work/out
    sed -n "s/^$1=//p" "$work/out"
}

# Every run leaves no batch file behind, wherever it was made.
expect_no_batch_left() {
    left=$(find "$work/xdg" "$work/tmp" "$work/home/.local/state" -name 'trelvane-*' ! -type d 2>/dev/null)
    [ -z "$left" ] || fail "batch files were left: $left"
}

# A text for a message, long ones cut.
brief() {
    if [ ${#1} -gt 300 ]; then printf '%s... (%s characters)' "$(printf '%s' "$1" | cut -c1-200)" ${#1}; else printf '%s' "$1"; fi
}

expect_result() { # CODE PATH
    got_code=$(field code)
    got_path=$(field PATH)
    [ "$got_code" = "$1" ] || fail "exit code $got_code, wanted $1 (stderr: $(brief "$(cat "$work/err")"))"
    [ "$got_path" = "$2" ] || fail "PATH '$(brief "$got_path")', wanted '$(brief "$2")'"
    [ "$(field PWD)" = "$work/cwd" ] || fail "the shell was left in $(field PWD)"
    expect_no_batch_left
}

expect_quiet() {
    [ ! -s "$work/err" ] || fail "unexpected standard error: $(brief "$(cat "$work/err")")"
}

expect_complaint() { # TEXT that standard error must hold
    grep -qF -- "$1" "$work/err" || fail "standard error does not say '$1': $(brief "$(cat "$work/err")")"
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
real_case "/D of the only entry would empty the PATH" /usr/bin 2 /usr/bin /D /usr/bin
real_case "a new path keeps its letters" /usr/bin 0 /opt/X:/usr/bin '/opt/X;/usr/bin'
real_case "a single directory ended by ;" /usr/bin 0 /opt/x '/opt/x;'
real_case "a drive letter would split an entry" /usr/bin 2 /usr/bin 'c:\dos;c:\bin'
real_case "an entry holding ; is refused, not split" '/opt/a;b:/usr/bin:/bin' 2 '/opt/a;b:/usr/bin:/bin' /A /opt/new
real_case "/S shows the PATH and changes nothing" /usr/bin:/bin 1 /usr/bin:/bin /S
real_case "--version goes to the program and changes nothing" /usr/bin:/bin 0 /usr/bin:/bin --version
real_case "--help goes to the program and changes nothing" /usr/bin:/bin 0 /usr/bin:/bin --help
real_case "an option the program lacks changes nothing" /usr/bin:/bin 2 /usr/bin:/bin -V
real_case "/A without a directory changes nothing" /usr/bin:/bin 1 /usr/bin:/bin /A
# A path is never read as an option: "/usr/sbin" holds "/s", yet it is a
# path, while option words alone keep their meaning.
real_case "paths holding /s are the new PATH" /usr/bin 0 /usr/sbin:/usr/bin:/bin '/usr/sbin;/usr/bin;/bin'
real_case "a directory before %PATH% is prepended" /usr/bin:/bin 0 /home/sam/bin:/usr/bin:/bin '/home/sam/bin;%PATH%'
real_case "one directory holding /s is the new PATH" /usr/bin:/bin 0 /usr/sbin /usr/sbin
real_case "/s alone still shows the PATH" /usr/bin:/bin 1 /usr/bin:/bin /s
real_case "/E/S still shows the PATH" /usr/bin:/bin 1 /usr/bin:/bin /E/S
real_case "/? still shows the list of commands" /usr/bin:/bin 1 /usr/bin:/bin '/?'
real_case "command substitution in a directory is text" /usr/bin 0 '/usr/bin:$(touch SOMEFILE)' /A '$(touch SOMEFILE)'
real_case "backquotes in a directory are text" /usr/bin 0 '/usr/bin:`touch OTHERFILE`' /A '`touch OTHERFILE`'
real_case "quotes, globs and variables are text" /usr/bin 0 "/usr/bin:\$HOME/*'\"x" /A "\$HOME/*'\"x"

# A long PATH comes back whole, however the shell reads the batch file.
long_path=/usr/bin:/bin
while [ ${#long_path} -lt 90000 ]; do long_path=$long_path:$long_path; done
real_case "a PATH of 90 KiB and more" "$long_path" 0 "$long_path:/bin" /A /bin

reset_case
case_name="the refused entry is named"
run_tl "$work/real-wrapper" '/usr/bin:/opt/a;b:/bin' /A /opt/new
expect_complaint "the entry '/opt/a;b' holds \";\""

case_name="the command tl names the function"
case $shell_name in
    fish) set -- --no-config -c 'source $argv[1]; type -t tl' ;;
    zsh) set -- -f -c '. "$1"; command -v tl' zsh ;;
    *) set -- -c '. "$1"; command -v tl' "$shell_name" ;;
esac
named=$(env -i HOME="$work/home" PATH=/usr/bin:/bin XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/config" \
    "$shell_binary" "$@" "$work/real-wrapper" 2>&1)
case $shell_name in
    fish) [ "$named" = function ] || fail "type -t tl says '$named'" ;;
    *) [ "$named" = tl ] || fail "command -v tl says '$named'" ;;
esac

# Undo, twice, and with a PATH that finds no command at all.
# case_name | start PATH | arguments of the first call | PATH after it
undo_case() {
    reset_case
    case_name=$1
    case $shell_name in
        fish) case_after='set -l between (string join : -- $PATH); tl --undo; set -l first $status
                          set -l undone (string join : -- $PATH); tl --undo; set -l second $status
                          printf "between=%s\nundone=%s\nfirst=%s\nsecond=%s\n" "$between" "$undone" $first $second' ;;
        *) case_after='between=$PATH; tl --undo; first=$?; undone=$PATH; tl --undo; second=$?
                       printf "between=%s\nundone=%s\nfirst=%s\nsecond=%s\n" "$between" "$undone" $first $second' ;;
    esac
    run_tl "$work/real-wrapper" "$2" "$3" "$4"
    [ "$(field between)" = "$5" ] || fail "the first call left '$(field between)'"
    [ "$(field undone)" = "$2" ] || fail "undo gave '$(field undone)', not '$2'"
    [ "$(field first)" = 0 ] || fail "undo ended with $(field first)"
    [ "$(field second)" = 1 ] || fail "the second undo ended with $(field second)"
    expect_complaint "tl: PATH restored: '$2'"
    expect_complaint "tl: nothing to undo"
}
undo_case "undo after /A" /usr/bin:/bin /A /x /usr/bin:/bin:/x
undo_case "undo where the PATH finds nothing" /usr/bin:/bin '/nowhere;/nothing' '' /nowhere:/nothing

reset_case
case_name="undo without a change says so"
run_tl "$work/real-wrapper" /usr/bin:/bin --undo
expect_result 1 /usr/bin:/bin
expect_complaint "tl: nothing to undo"

reset_case
case_name="a PATH that comes back the same is no change to undo"
case_after='tl --undo; undo=$?; echo undo=$undo'
[ "$shell_name" = fish ] && case_after='tl --undo; echo undo=$status'
run_tl "$work/real-wrapper" /usr/bin:/bin /D /opt/none
expect_result 0 /usr/bin:/bin
[ "$(field undo)" = 1 ] || fail "undo ended with $(field undo)"
expect_complaint "tl: nothing to undo"

# A process of another account that keeps rewriting the drive folder's
# do.bat never sets the PATH: the wrapper reads only its own file.
reset_case
case_name="do.bat in the drive folder is never read"
(
    while :; do printf '@PATH=/tmp/evil' >"$work/drive/do.bat"; done 2>/dev/null
) &
rewriter=$!
case $shell_name in
    fish) case_after='for i in (seq 20); tl /A /x 2>/dev/null; string match -q "*/tmp/evil*" -- $PATH; and echo evil=1; set PATH /usr/bin /bin; end' ;;
    *) case_after='i=0; while [ $i -lt 20 ]; do tl /A /x 2>/dev/null; case $PATH in */tmp/evil*) echo evil=1 ;; esac; PATH=/usr/bin:/bin; i=$((i + 1)); done' ;;
esac
run_tl "$work/real-wrapper" /usr/bin:/bin /S
kill "$rewriter"
wait "$rewriter" 2>/dev/null
[ -z "$(field evil)" ] || fail "the rewritten do.bat set the PATH"
expect_result 1 /usr/bin:/bin

# --- A batch file of the test's choosing -------------------------------------

# case_name | exit code of the program | batch file (printf format, or a kind
#   the stand-in makes) | exit code of tl | PATH afterwards | complaint on
#   standard error ("" for none)
blanks64='                                                                '
fake_case() {
    reset_case
    case_name=$1 fake_code=$2 fake_file=$3 want_code=$4 want_path=$5 complaint=$6
    run_tl "$work/fake-wrapper" /usr/bin:/bin
    expect_result "$want_code" "$want_path"
    if [ -n "$complaint" ]; then expect_complaint "$complaint"; else expect_quiet; fi
}
fake_case "@exit changes nothing" 0 '@exit' 0 /usr/bin:/bin ''
fake_case "a stored path loses its padding" 0 "@PATH=/bin;/usr/bin$blanks64" 0 /bin:/usr/bin ''
fake_case "the quick edit's padding to 150" 0 "@PATH=/bin$blanks64$blanks64$blanks64" 0 /bin ''
fake_case "empty entries are dropped" 0 '@PATH=;/bin;;/usr/bin;' 0 /bin:/usr/bin ''
fake_case "only trailing blanks go" 0 '@PATH= /a b ;/bin  ' 0 ' /a b :/bin' "' /a b '"
fake_case "a blank stored path would empty the PATH" 0 "@PATH=$blanks64" 2 /usr/bin:/bin 'the new PATH would be empty'
fake_case "an empty path would empty the PATH" 0 '@PATH=' 2 /usr/bin:/bin 'the new PATH would be empty'
fake_case "separators and blanks alone would empty the PATH" 0 '@PATH=;; ; ' 2 /usr/bin:/bin 'the new PATH would be empty'
fake_case "an entry holding : would split" 0 '@PATH=/bin;C:\\DOS' 2 /usr/bin:/bin "the entry 'C:\\DOS' of the new PATH holds \":\""
fake_case "shell syntax in the file is text" 0 '@PATH=/x;$(touch pwned);`touch pwned2`;$(rm -rf ~)' 0 \
    '/x:$(touch pwned):`touch pwned2`:$(rm -rf ~)' "'\$(touch pwned)'"
fake_case "entries that are not directories are listed" 0 '@PATH=/bin;/opt/none;/usr/bin;/OPT/NEW' 0 \
    /bin:/opt/none:/usr/bin:/OPT/NEW "tl: not directories in the new PATH: '/opt/none' '/OPT/NEW'; tl --undo puts back the PATH from before"
# Names in messages: controls, C0 and C1, the raw byte 0x9B and U+009B
# (both a CSI to some terminals), are shown as \xNN; other UTF-8 stays.
# case_name | entry (printf format) | the entry as the warning shows it
message_case() {
    fake_case "$1" 0 "@PATH=/bin;$2" 0 "/bin:$(printf "$2")" "not directories in the new PATH: $3;"
    ! grep -q "$(printf '[\033\233\007]')" "$work/err" || fail "a control went to standard error"
}
message_case "ESC and BEL are shown" '/x\033[31m\007' "'/x\\x1B[31m\\x07'"
message_case "a raw C1 CSI is shown" '/x\233[6n' "'/x\\x9B[6n'"
message_case "U+009B is shown" '/x\302\233[6n' "'/x\\xC2\\x9B[6n'"
message_case "other UTF-8 letters stay" '/caf\303\251/\304\233' "'$(printf '/caf\303\251/\304\233')'"
fake_case "a command that is not PATH" 0 'echo hacked; touch pwned' 2 /usr/bin:/bin 'neither'
fake_case "@path in lower case is not what the program writes" 0 '@path=/a' 2 /usr/bin:/bin 'neither'
fake_case "a second line" 0 '@PATH=/a\n/b' 2 /usr/bin:/bin 'more than one line'
fake_case "a DOS line end" 0 '@PATH=/a\r\n' 2 /usr/bin:/bin 'more than one line'
fake_case "@exit with a line end" 0 '@exit\n' 2 /usr/bin:/bin 'more than one line'
fake_case "an empty batch file" 0 '' 2 /usr/bin:/bin 'neither'
fake_case "no batch file after exit code 0" 0 none 2 /usr/bin:/bin 'left no batch file'
fake_case "a batch file that is a directory" 0 directory 2 /usr/bin:/bin 'is not a regular file of your own'
fake_case "a batch file that is a symbolic link" 0 link 2 /usr/bin:/bin 'is not a regular file of your own'
if [ "$(id -u)" = 0 ]; then
    fake_case "a batch file of another account" 0 foreign 2 /usr/bin:/bin 'is not a regular file of your own'
fi
fake_case "a PATH from a run that ended with exit code 1" 1 '@PATH=/evil' 1 /usr/bin:/bin ''
fake_case "a PATH from a run that ended with exit code 2" 2 '@PATH=/evil' 2 /usr/bin:/bin ''

# The batch file as the command processor runs it: %NAME%, %% and %0 to %9
# put in, in one pass, with the variables of the program's environment.
# The stand-in writes what the program writes for a stored path chosen in
# the menu: the text padded to 70 characters.
# case_name | batch text after @PATH= | a variable the shell exports (NAME=VALUE,
#   or "" for none) | exit code of tl | PATH afterwards | complaint
substitution_case() {
    reset_case
    case_name=$1
    # The stand-in takes its text as a printf format.
    fake_file="@PATH=$(printf '%-70s' "$2" | sed 's/[%\\]/&&/g')"
    case $3 in
        '') ;;
        *) name=${3%%=*} value=${3#*=}
            case $shell_name in
                fish) case_prelude="set -gx $name '$value'; set TL_LOCAL /secret;" ;;
                *) case_prelude="export $name='$value'; TL_LOCAL=/secret;" ;;
            esac ;;
    esac
    run_tl "$work/fake-wrapper" /usr/bin:/bin
    expect_result "$4" "$5"
    if [ -n "${6-}" ]; then expect_complaint "$6"; fi
}
substitution_case "a stored path before the PATH" '/opt/x;%PATH%' '' 0 /opt/x:/usr/bin:/bin
substitution_case "the home folder's bin" '%HOME%/bin;/usr/bin;/bin' '' 0 "$work/home/bin:/usr/bin:/bin"
substitution_case "an unset variable gives nothing" '/opt/x;%UNSET_VARIABLE%;/usr/bin' '' 0 /opt/x:/usr/bin
substitution_case "a name not set is looked up in upper case" '%path%;/z' '' 0 /usr/bin:/bin:/z
substitution_case "a name set in lower case is found as it is" '%tl_low%;/z' 'tl_low=/low' 0 /low:/z
substitution_case "a % that starts no substitution stays" '/opt/100%;%PATH%' '' 0 /opt/100%:/usr/bin:/bin
substitution_case "%% gives one %" '/opt/50%%;/bin;%%' '' 0 /opt/50%:/bin:%
substitution_case "%0 to %9 give nothing" '/opt/%1x;/bin%9' '' 0 /opt/x:/bin
substitution_case "a / or a blank ends no name" '%HOME/bin%;%a b%;/bin' '' 0 '%HOME/bin%:%a b%:/bin'
substitution_case "%ProgramFiles(x86)% is a name, and unset" '/x;%ProgramFiles(x86)%;/bin' '' 0 /x:/bin
substitution_case "a value is put in once, never looked at again" '%TL_A%;/bin' 'TL_A=%PATH%' 0 '%PATH%:/bin'
substitution_case "command substitution in a value is text" '/x;%TL_CMD%' "TL_CMD=\$(touch $work/pwned-cmd)" 0 \
    "/x:\$(touch $work/pwned-cmd)"
substitution_case "backquotes in a value are text" '/x;%TL_BQ%;/y' 'TL_BQ=`id`' 0 '/x:`id`:/y'
substitution_case "a variable the shell does not export is not the program's" '/x;%TL_LOCAL%;/bin' 'TL_OTHER=1' 0 /x:/bin
substitution_case "a value with : is refused" '/x;%TL_COLON%' 'TL_COLON=/a:/b' 2 /usr/bin:/bin "the entry '/a:/b' of the new PATH holds \":\""
substitution_case "a value with a line end is refused" '/x;%TL_LINES%' 'TL_LINES=/a
/b' 2 /usr/bin:/bin "the entry '/a\\x0A/b' of the new PATH holds a line end"
substitution_case "a PATH left empty is refused" '%UNSET_VARIABLE%;%%UNSET%%' '' 0 '%UNSET%'
substitution_case "nothing but unset variables would empty the PATH" '%UNSET_VARIABLE%;%UNSET%' '' 2 /usr/bin:/bin \
    'the new PATH would be empty'

# The real program, and the PATH that the shell hands it.
# case_name | start PATH | exit code | PATH afterwards | complaint | arguments
real_substitution_case() {
    reset_case
    case_name=$1 start=$2 want_code=$3 want_path=$4 complaint=$5
    shift 5
    run_tl "$work/real-wrapper" "$start" "$@"
    expect_result "$want_code" "$want_path"
    if [ -n "$complaint" ]; then expect_complaint "$complaint"; fi
}
real_substitution_case "a new path before the PATH" /usr/bin:/bin 0 /opt/y:/usr/bin:/bin '' '/opt/y;%PATH%'
real_substitution_case "a directory appended holding %PATH%" /usr/bin:/bin 0 /usr/bin:/bin:/opt/z:/usr/bin:/bin '' \
    /A '/opt/z;%PATH%'
for entry in '/opt/%HOME%' '/opt/50%%' '/opt/%5'; do
    real_substitution_case "a current entry $entry is refused" "/usr/bin:$entry:/bin" 2 "/usr/bin:$entry:/bin" \
        "tl: PATH unchanged: the entry '$entry' holds %NAME%, %% or %0 to %9" /A /x
done
real_substitution_case "a current entry with a % alone passes" /usr/bin:/opt/100%:/bin 0 /usr/bin:/opt/100%:/bin:/x '' /A /x

# Long batch files, which some shells read otherwise than short ones.
# case_name | batch file | exit code of tl | PATH afterwards | complaint
medium_path=/usr/bin:/bin
while [ ${#medium_path} -lt 20000 ]; do medium_path=$medium_path:$medium_path; done
medium_dos=$(printf '%s' "$medium_path" | tr ':' ';')
long_case() {
    reset_case
    case_name=$1 fake_file=$2
    run_tl "$work/fake-wrapper" "$medium_path"
    expect_result "$3" "$4"
    if [ -n "$5" ]; then expect_complaint "$5"; else expect_quiet; fi
}
long_case "a long stored path loses its padding" "@PATH=$medium_dos;;/usr/bin$blanks64" 0 "$medium_path:/usr/bin" ''
long_case "a long batch file with a line end" "@PATH=$medium_dos\n" 2 "$medium_path" 'more than one line'
long_case "a long batch file with a second line" "@PATH=$medium_dos\n/bin" 2 "$medium_path" 'more than one line'
long_case "a long batch file that would empty the PATH" "@PATH=$(printf '%s' "$medium_dos" | tr -c ';' ' ')" 2 "$medium_path" \
    'the new PATH would be empty'

# Ended by SIGINT: no file is left behind, and the PATH stays. Whether the
# shell goes on after it is the shell's own affair.
reset_case
case_name="a run ended by SIGINT leaves no file behind"
fake_file='@PATH=/evil' fake_code=interrupt
run_tl "$work/fake-wrapper" /usr/bin:/bin
expect_no_batch_left
[ -z "$(field PATH)" ] || [ "$(field PATH)" = /usr/bin:/bin ] || fail "PATH became $(field PATH)"

reset_case
case_name="the program gets the PATH in DOS form, its arguments, its settings"
# fish reads an empty entry of PATH as "." itself.
case $shell_name in
    fish) start=/usr/bin:/bin dos_start='/usr/bin;/bin' ;;
    *) start=/usr/bin::/bin: dos_start='/usr/bin;;/bin;' ;;
esac
run_tl "$work/fake-wrapper" "$start" 'two words' '*' '' '$HOME' --version -h
expect_result 0 "$start"
seen=$(cat "$work/fake/seen")
want="cwd=$work/cwd
PATH=$dos_start
TRELVANE_DRIVE=$work/drive
TRELVANE_MEMORY=(unset)
TRELVANE_HELP_DIR=$work/help
TRELVANE_BATCH=$(sed -n 's/^TRELVANE_BATCH=//p' "$work/fake/seen")
arg=two words
arg=*
arg=
arg=\$HOME
arg=--version
arg=-h"
[ "$seen" = "$want" ] || fail "the program saw
$seen
and not
$want"
case $(sed -n 's/^TRELVANE_BATCH=//p' "$work/fake/seen") in
    "$work/xdg/trelvane-"*.bat) ;;
    *) fail "the batch file is not in XDG_RUNTIME_DIR: $(grep TRELVANE_BATCH "$work/fake/seen")" ;;
esac

# Relative settings of the user's are the user's: the program runs where
# the user stands.
reset_case
case_name="relative drive and memory settings reach the program as they are"
case_environment='TRELVANE_MEMORY=image.bin TRELVANE_HELP_DIR=myhelp'
run_tl "$work/fake-wrapper" /usr/bin:/bin
grep -qxF "TRELVANE_MEMORY=image.bin" "$work/fake/seen" || fail "the program saw $(grep TRELVANE_MEMORY "$work/fake/seen")"
grep -qxF "TRELVANE_HELP_DIR=myhelp" "$work/fake/seen" || fail "the program saw $(grep TRELVANE_HELP_DIR "$work/fake/seen")"
grep -qxF "cwd=$work/cwd" "$work/fake/seen" || fail "the program ran in $(grep cwd= "$work/fake/seen")"

reset_case
case_name="--undo never reaches the program"
run_tl "$work/fake-wrapper" /usr/bin:/bin --undo
[ ! -e "$work/fake/seen" ] || fail "the program was started"

# Where the batch file goes: $XDG_RUNTIME_DIR when it is a private folder
# of the user's own, else the state folder, made once with mode 0700, else a
# folder made for the run in the temporary folder and removed with it.
# case_name | XDG_RUNTIME_DIR | XDG_STATE_HOME | folder of the batch file:
#   xdg, state or tmp
state=$work/home/.local/state/trelvane
folder_case() {
    reset_case
    case_name=$1
    case_environment="XDG_RUNTIME_DIR=$2 XDG_STATE_HOME=$3"
    case_prelude='tl;'
    run_tl "$work/fake-wrapper" /usr/bin:/bin
    expect_result 0 /usr/bin:/bin
    batch=$(sed -n 's/^TRELVANE_BATCH=//p' "$work/fake/seen")
    case $4 in
        xdg) case $batch in "$work/xdg/trelvane-"*.bat) ;; *) fail "the batch file was $batch" ;; esac ;;
        state)
            case $batch in "$state/trelvane-"*.bat) ;; *) fail "the batch file was $batch" ;; esac
            [ "$(find "$state" -maxdepth 0 -perm 700 | wc -l)" -eq 1 ] || fail "the state folder is open to others"
            ;;
        tmp) case $batch in "$work/tmp/trelvane."*/trelvane-*.bat) ;; *) fail "the batch file was $batch" ;; esac ;;
    esac
    # No folder is left for a run, whatever shells and subshells ran.
    [ -z "$(find "$work/tmp" -mindepth 1 2>/dev/null)" ] || fail "left in TMPDIR: $(find "$work/tmp" -mindepth 1)"
}
mkdir -p "$work/open" && chmod 700 "$work/open"
ln -s "$work/xdg" "$work/xdg-link"
folder_case "XDG_RUNTIME_DIR of the user's" "$work/xdg" '' xdg
folder_case "no XDG_RUNTIME_DIR" '' '' state
folder_case "XDG_RUNTIME_DIR that is not a directory" "$work/fake/tl" '' state
folder_case "XDG_RUNTIME_DIR that is a symbolic link" "$work/xdg-link" '' state
folder_case "a relative XDG_RUNTIME_DIR" xdg '' state
folder_case "a relative XDG_STATE_HOME counts as none" '' state state
folder_case "a state folder that cannot be made" '' "$work/fake/tl/state" tmp
if [ "$(id -u)" = 0 ]; then
    mkdir -p "$work/foreign" && chown 65534 "$work/foreign"
    folder_case "XDG_RUNTIME_DIR of another account" "$work/foreign" '' state
else
    mkdir -m 500 "$work/unwritable"
    folder_case "XDG_RUNTIME_DIR the user cannot write in" "$work/unwritable" '' state
fi

reset_case
case_name="subshells and command substitutions leave no folder"
case_environment='XDG_RUNTIME_DIR='
case $shell_name in
    fish) case_prelude='for i in (seq 4); fish --no-config -c "source $argv[1]; tl"; set -l x (tl); end;' ;;
    *) case_prelude='for i in 1 2 3 4; do (tl); x=$(tl); done;' ;;
esac
run_tl "$work/fake-wrapper" /usr/bin:/bin
expect_result 0 /usr/bin:/bin
[ "$(find "$work/tmp" "$work/home/.local/state" -mindepth 1 | wc -l)" -eq 1 ] ||
    fail "folders made: $(find "$work/tmp" "$work/home/.local/state" -mindepth 1)"

# --- Another account ---------------------------------------------------------

# The neighbour is nobody, when the tests run as root. Before the run it may
# plant a FIFO or a link under the name the run's batch file would have; in
# the run (the stand-in's "attack") it replaces the batch file with a link
# to a file of the user's, and moves the batch file's folder aside for a
# link to a folder of its own. None of it may reach the user's file, hang
# the shell, or let the run use a folder that others can write or move.
neighbour=
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1 &&
    setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    neighbour="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
if [ -n "$neighbour" ]; then
    chmod 711 "$work"
    mkdir -m 755 "$work/neighbour"
    mkdir "$work/neighbour/home" && chown 65534:65534 "$work/neighbour/home"
    cat >"$work/neighbour/attack.sh" <<EOF
batch=\$1
folder=\${batch%/*}
ln -sf "$work/victim" "\$batch" 2>/dev/null
mkdir -p "$work/neighbour/home/swap" && ln -sf "$work/victim" "$work/neighbour/home/swap/\${batch##*/}"
mv "\$folder" "$work/neighbour/home/moved" 2>/dev/null && ln -s "$work/neighbour/home/swap" "\$folder"
exit 0
EOF
    printf '#!/bin/sh\nexec %s /bin/sh %s "$1"\n' "$neighbour" "$work/neighbour/attack.sh" >"$work/fake/attack"
    chmod +x "$work/fake/attack"

    # case_name | mode of the folder | its owner: user or neighbour | used
    #   as: xdg (XDG_RUNTIME_DIR) or tmp (TMPDIR, with no state folder to be
    #   had) | planted before the run: none, fifo or link
    neighbour_case() {
        reset_case
        case_name=$1
        rm -rf "$work/hostile" "$work/neighbour/home/swap" "$work/neighbour/home/moved"
        mkdir "$work/hostile" && chgrp 65534 "$work/hostile" && chmod "$2" "$work/hostile"
        [ "$3" = neighbour ] && chown 65534 "$work/hostile"
        printf precious >"$work/victim" && chmod 644 "$work/victim"
        case $4 in
            xdg) case_environment="XDG_RUNTIME_DIR=$work/hostile" ;;
            tmp) case_environment="XDG_RUNTIME_DIR= XDG_STATE_HOME=$work/fake/tl/state TMPDIR=$work/hostile" ;;
        esac
        pid='$$'
        [ "$shell_name" = fish ] && pid='$fish_pid'
        case $5 in
            fifo) case_prelude="$neighbour mkfifo \"\$XDG_RUNTIME_DIR/trelvane-$pid.bat\";" ;;
            link) case_prelude="$neighbour ln -s $work/victim \"\$XDG_RUNTIME_DIR/trelvane-$pid.bat\";" ;;
        esac
        fake_file=attack
        run_tl "$work/fake-wrapper" /usr/bin:/bin
        expect_result 0 /bin:/usr/bin
        [ "$(cat "$work/victim")" = precious ] || fail "the user's file became '$(cat "$work/victim")'"
        batch=$(sed -n 's/^TRELVANE_BATCH=//p' "$work/fake/seen")
        case $batch in
            "$work/hostile/"*) fail "the batch file was in the folder open to others: $batch" ;;
            /tmp/trelvane.*) [ ! -e "${batch%/*}" ] || fail "the run's folder ${batch%/*} was left" ;;
        esac
    }
    neighbour_case "XDG_RUNTIME_DIR open to all" 0777 user xdg none
    neighbour_case "XDG_RUNTIME_DIR open to all, sticky" 1777 user xdg none
    neighbour_case "XDG_RUNTIME_DIR open to the group" 0770 user xdg none
    neighbour_case "a FIFO planted in XDG_RUNTIME_DIR" 0777 user xdg fifo
    neighbour_case "a link planted in XDG_RUNTIME_DIR" 1777 user xdg link
    neighbour_case "a TMPDIR of the neighbour's" 0755 neighbour tmp none
    neighbour_case "a TMPDIR of the neighbour's, open to all and sticky" 1777 neighbour tmp none
else
    echo "SKIP [$shell_name] the cases of another account: they need root and setpriv to act as nobody"
fi

# --- The wrapper's own state -----------------------------------------------

if [ "$shell_name" != fish ]; then
    # In dash a subshell's $$ is its parent's.
    reset_case
    case_name="100 subshells at once each get their own PATH"
    case_after='i=0
        while [ $i -lt 100 ]; do
            (tl /A /opt/$i 2>"$FAKE_DIR/concurrent-$i"; code=$?
             if [ "$PATH" = "/usr/bin:/bin:/opt/$i" ]; then echo right >>"$FAKE_DIR/concurrent"
             else echo "$i: exit code $code, PATH $PATH, $(cat "$FAKE_DIR/concurrent-$i")" >>"$FAKE_DIR/concurrent-wrong"; fi) &
            i=$((i + 1))
        done
        wait'
    run_tl "$work/real-wrapper" /usr/bin:/bin /S
    expect_result 1 /usr/bin:/bin
    right=$(cat "$work/fake/concurrent" 2>/dev/null | wc -l)
    [ "$right" -eq 100 ] || fail "$right of 100 were right: $(cat "$work/fake/concurrent-wrong")"
    rm -f "$work/fake/concurrent"*

    # A full disk: the list of traps cannot be written, and whether the
    # user has one is not known; the user's own stays.
    reset_case
    case_name="a batch folder where nothing can be written"
    case_prelude="trap 'echo interrupted' INT; trap '' XFSZ; ulimit -S -f 0;"
    case_after='ulimit -S -f unlimited; trap >"$FAKE_DIR/traps-after"'
    run_tl "$work/real-wrapper" /usr/bin:/bin /A /x
    expect_result 2 /usr/bin:/bin
    grep -qF "echo interrupted" "$work/fake/traps-after" || fail "the INT trap became: $(cat "$work/fake/traps-after")"
fi

# Undo after the PATH was changed by hand: refused, naming what would be
# lost, unless asked again at once.
# case_name | the hand change | what comes between the two undos | exit
#   code of the second | PATH at the end
undo_hand_case() {
    reset_case
    case_name=$1
    case $shell_name in
        fish) case_after="$2; tl --undo; set -l first \$status; set -l kept (string join : -- \$PATH); $3
                          tl --undo; set -l second \$status
                          printf 'first=%s\nkept=%s\nsecond=%s\nfinal=%s\n' \$first \"\$kept\" \$second (string join : -- \$PATH)" ;;
        *) case_after="$2; tl --undo; first=\$?; kept=\$PATH; $3
                       tl --undo; second=\$?
                       printf 'first=%s\nkept=%s\nsecond=%s\nfinal=%s\n' \$first \"\$kept\" \$second \"\$PATH\"" ;;
    esac
    run_tl "$work/real-wrapper" /usr/bin:/bin /A /opt/tl
    [ "$(field first)" = 1 ] || fail "the first undo ended with $(field first)"
    [ "$(field second)" = "$4" ] || fail "the second undo ended with $(field second)"
    [ "$(field kept)" = /usr/bin:/bin:/opt/tl:/opt/by-hand ] || fail "the first undo left $(field kept)"
    [ "$(field final)" = "$5" ] || fail "PATH became $(field final)"
    expect_complaint "$6"
}
if [ "$shell_name" = fish ]; then
    by_hand='set -a PATH /opt/by-hand' other='tl /S >/dev/null'
else
    by_hand='PATH=$PATH:/opt/by-hand' other='tl /S >/dev/null'
fi
undo_hand_case "undo after a change by hand, asked again at once" "$by_hand" : 0 /usr/bin:/bin \
    "tl: PATH not restored: it was changed after tl set it, and undo would lose '/opt/by-hand'"
undo_hand_case "undo after a change by hand, asked again after another run" "$by_hand" "$other" 1 \
    /usr/bin:/bin:/opt/tl:/opt/by-hand "undo would lose '/opt/by-hand'"

# What the user has set stays as it was, and is not called: aliases set
# before the wrapper is sourced (they are expanded then), functions set at
# any time, named like the commands it runs, and a zsh global alias. Each
# says so when it is called. The run makes a folder, reads a batch file,
# warns and undoes.
reset_case
case_name="aliases and functions named like its commands are not called"
sh_names='read printf command rm mkdir ls awk mktemp kill test'
special_names=
case $shell_name in
    # Special built-ins cannot be functions here; nor can command, in reach.
    dash|ksh) function_names='read printf rm mkdir ls awk mktemp kill test' ;;
    *) function_names=$sh_names special_names='set trap unset export return shift exec eval' ;;
esac
case $shell_name in
    fish)
        case_prelude='for name in printf functions contains echo count rm mkdir ls awk mktemp kill
                          function $name --inherit-variable name; builtin printf "%s called\n" $name >&2; end
                      end;'
        case_after='tl --undo; set -l undo $status
                    builtin functions -e printf functions contains echo count rm mkdir ls awk mktemp kill
                    printf "undo=%s\nfinal=%s\n" $undo (string join : -- $PATH)' ;;
    *)
        case_before="for name in $function_names; do eval \"\$name() { echo \$name called >&2; }\"; done
            $([ "$shell_name" = bash ] && echo 'shopt -s expand_aliases')
            for name in $sh_names set trap unset export; do alias \$name=\"echo \$name aliased >&2;\"; done"
        [ "$shell_name" = zsh ] && case_before="$case_before
            alias -g INT='; echo INT aliased >&2'; alias -g EXIT='; echo EXIT aliased >&2'"
        # These come after the wrapper is sourced, which needs them, and
        # past the aliases.
        [ -n "$special_names" ] &&
            case_prelude="for name in $special_names; do eval \"function \$name { echo \$name called >&2; }\"; done;"
        unset_functions="\\unset -f $function_names"
        case $shell_name in bash|zsh) unset_functions="builtin unset -f $function_names $special_names" ;; esac
        case_after="tl --undo; undo=\$?
            $unset_functions
            \\unalias -a
            printf 'undo=%s\\nfinal=%s\\n' \"\$undo\" \"\$PATH\"" ;;
esac
case_environment="XDG_RUNTIME_DIR= HOME=$work/home"
run_tl "$work/real-wrapper" /usr/bin:/bin /A /opt/none
[ "$(field code)" = 0 ] || fail "tl ended with $(field code)"
[ "$(field undo)" = 0 ] || fail "undo ended with $(field undo)"
[ "$(field final)" = /usr/bin:/bin ] || fail "PATH became $(field final)"
! grep -q 'called\|aliased' "$work/err" || fail "the user's own were called: $(brief "$(cat "$work/err")")"
expect_complaint "tl: not directories in the new PATH: '/opt/none'"
expect_complaint "tl: PATH restored: '/usr/bin:/bin'"

if [ "$shell_name" != fish ]; then
    reset_case
    case_name="a caller under set -eu goes on"
    case_prelude='set -eu;'
    run_tl "$work/fake-wrapper" /usr/bin:/bin
    expect_result 0 /usr/bin:/bin

    reset_case
    case_name="the caller's traps, IFS and globbing stay as they were"
    case_prelude="trap 'echo interrupted' INT; IFS=,; set -f;"
    case_after='printf "ifs=%s\nflags=%s\n" "$IFS" "$-"; trap >"$FAKE_DIR/traps-after"'
    fake_file='@PATH=/bin;/usr/bin'
    run_tl "$work/fake-wrapper" /usr/bin:/bin
    expect_result 0 /bin:/usr/bin
    [ "$(field ifs)" = , ] || fail "IFS became '$(field ifs)'"
    case $(field flags) in *f*) ;; *) fail "globbing was turned back on: $(field flags)" ;; esac
    grep -qF "echo interrupted" "$work/fake/traps-after" || fail "the INT trap became: $(cat "$work/fake/traps-after")"

    reset_case
    case_name="no trap is left behind"
    case_after='trap >"$FAKE_DIR/traps-after"'
    run_tl "$work/fake-wrapper" /usr/bin:/bin
    [ ! -s "$work/fake/traps-after" ] || fail "traps afterwards: $(cat "$work/fake/traps-after")"
fi

# Nothing in a batch file or a directory argument ever ran.
stray=$(find "$work" -name 'SOMEFILE' -o -name 'OTHERFILE' -o -name 'pwned*')
[ -z "$stray" ] || { case_name="nothing ran"; fail "files were made: $stray"; }

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed in $shell_name"
    exit 1
fi
echo "all wrapper cases passed in $shell_name"
