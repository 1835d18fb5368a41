#!/bin/sh
# The tl wrapper in one shell, against the program as built and against a
# stand-in program that leaves an answer of the test's choosing in the
# hand-off: what reaches the shell's PATH, what never does, and what is
# left behind. One table of cases for every shell: each case is a list of
# steps that say() writes in the shell's own language.
#
# usage: wrapper_test.sh SHELL PROGRAM CMAKE SHELL_SOURCE_DIR
#   SHELL             sh, bash, dash, zsh, ksh, fish, tcsh, elvish or xonsh
#   PROGRAM           the built tl
#   CMAKE             the cmake that fills in the wrappers
#   SHELL_SOURCE_DIR  the folder of the wrappers' templates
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
    sh | dash | bash | zsh | ksh) family='sh' ;;
    *) family=$shell_name ;;
esac
# The form of the hand-off: a descriptor of a pipe that the shell reads
# (TRELVANE_BATCH=/dev/fd/3, an answer of three lines ended by "."), or an
# unnamed file in the private folder (two lines).
case $family in
    sh | fish | elvish) form='descriptor' end='.\n' ;;
    *) form='file' end= ;;
esac
# The built-in printf past the user's functions of that name.
case $shell_name in
    bash | zsh) sh_builtin='builtin' ;;
    *) sh_builtin='command' ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/tl-wrapper-$shell_name.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P) || exit 2
mkdir -p "$work/home" "$work/cwd" "$work/help" "$work/fake" "$work/config"
state=$work/home/.local/state/trelvane

# The program opens the controlling terminal for its screens; the cases here
# need none, and a developer's terminal is left alone. A case that hangs is
# ended.
detach=
if command -v setsid >/dev/null 2>&1; then detach='setsid -w'; fi
if command -v timeout >/dev/null 2>&1; then detach="timeout -s KILL 60 $detach"; fi

# The wrappers of every shell in a folder, naming PROGRAM; elvish's module
# also where elvish looks for it.
make_wrappers() { # FOLDER PROGRAM
    mkdir -p "$1/elvish/lib"
    for name in tl.sh tl.fish tl.tcsh tl-call.tcsh tl-answer.tcsh tl.elv tl.xsh tl_xonsh_start.py tl_xonsh.py; do
        "$cmake" -DTEMPLATE="$source_dir/$name.in" -DOUTPUT="$1/$name" -DPROGRAM="$2" \
            -DHELP_DIRECTORY="$work/help" -DWRAPPER_DIRECTORY="$1" -P "$source_dir/wrapper_files.cmake" || exit 2
    done
    cp "$1/tl.elv" "$1/elvish/lib/tl.elv"
}
make_wrappers "$work/real" "$program"
make_wrappers "$work/stand-in" "$work/fake/tl"

# The stand-in takes the hand-off as the program does (the descriptor it
# names, or the file, whose name it removes), notes how it was started,
# says a line on its standard output, and leaves FAKE_ANSWER (a printf
# format) and the exit code FAKE_CODE ("interrupt": ended by SIGINT after
# its answer).
cat >"$work/fake/tl" <<'EOF'
#!/bin/sh
case $TRELVANE_BATCH in
    /dev/fd/[0-9]) exec 4>&"${TRELVANE_BATCH#/dev/fd/}" || exit 2 ;;
    *) exec 4<>"$TRELVANE_BATCH" || exit 2; /bin/rm -f "$TRELVANE_BATCH" ;;
esac
{
    printf 'cwd=%s\n' "$(/bin/pwd)"
    printf 'PATH=%s\n' "$PATH"
    for name in TRELVANE_DRIVE TRELVANE_MEMORY TRELVANE_HELP_DIR TRELVANE_BATCH TRELVANE_SET TRELVANE_UNDO; do
        eval "printf '%s=%s\n' $name \"\${$name-(unset)}\""
    done
    for argument; do printf 'arg=%s\n' "$argument"; done
} >>"$FAKE_DIR/seen"
echo "the stand-in's standard output"
printf "$FAKE_ANSWER" >&4
if [ "$FAKE_CODE" = interrupt ]; then kill -s INT $$; fi
exit "$FAKE_CODE"
EOF
chmod +x "$work/fake/tl"

# --- Steps in each shell's language -----------------------------------------

# A text as one word of the shell.
quote() {
    case $family in
        sh) printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")" ;;
        fish) printf "'%s'" "$(printf '%s' "$1" | sed "s/[\\\\']/\\\\&/g")" ;;
        tcsh) printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g; s/!/\\\\!/g")" ;;
        elvish) printf "'%s'" "$(printf '%s' "$1" | sed "s/'/''/g")" ;;
        # U+0085 is a line end to xonsh's reader, even in a string.
        xonsh) printf "@('%s')" "$(printf '%s' "$1" | sed "s/[\\\\']/\\\\&/g" | LC_ALL=C sed 's/\xc2\x85/\\u0085/g')" ;;
    esac
}

# say STEP...: adds a step to the case's script.
#   call NAME ARGUMENT...  tl with the arguments; NAME.code and NAME.path
#                          (the PATH, entries joined by ":") are noted
#   path TEXT              the PATH set by hand
#   add ENTRY              ENTRY appended to the PATH by hand
#   local NAME TEXT        a variable of the shell's that is not exported
#   plant KIND             a fifo or a link (to $work/victim) named as the
#                          hand-off file of this shell will be (file form)
#   answer CODE FORMAT     what the stand-in answers from the next call on
#   env                    the shell's environment noted in $work/env
#   raw TEXT               TEXT as it is
say() {
    step=$1
    shift
    case $step in
        call)
            name=$1
            shift
            words=
            for argument; do words="$words $(quote "$argument")"; done
            case $family in
                sh) line="if tl$words; then note $name 0; else note $name \$?; fi" ;;
                fish) line="tl$words; note $name \$status" ;;
                tcsh) line="tl$words
                    note $name" ;;
                elvish) line="call $name$words" ;;
                xonsh) line="_r = ![tl$words]
note('$name', _r.returncode)" ;;
            esac ;;
        path)
            case $family in
                sh) line="PATH=$(quote "$1")" ;;
                fish) line="set -gx PATH (string split -- : $(quote "$1"))" ;;
                tcsh) line="setenv PATH $(quote "$1")" ;;
                elvish) line="set E:PATH = $(quote "$1")" ;;
                xonsh) line="\$PATH = '$(printf '%s' "$1" | sed "s/[\\\\']/\\\\&/g")'.split(':')" ;;
            esac ;;
        add)
            case $family in
                sh) line="PATH=\$PATH:$(quote "$1")" ;;
                fish) line="set -gx -a PATH $(quote "$1")" ;;
                tcsh) line="setenv PATH \"\$PATH\":$(quote "$1")" ;;
                elvish) line="set E:PATH = \$E:PATH\":\"$(quote "$1")" ;;
                xonsh) line="\$PATH.append('$1')" ;;
            esac ;;
        local)
            case $family in
                sh) line="$1=$(quote "$2")" ;;
                fish) line="set -g $1 $(quote "$2")" ;;
                tcsh) line="set $1 = $(quote "$2")" ;;
                elvish) line="var $1 = $(quote "$2")" ;;
                xonsh) line="$1 = '$2'" ;;
            esac ;;
        plant)
            case $1 in
                fifo) make="/usr/bin/mkfifo" ;;
                link) make="/bin/ln -s $work/victim" ;;
            esac
            case $family in
                sh) line="$make \"$state/handoff.\$\$\"" ;;
                fish) line="$make \"$state/handoff.\$fish_pid\"" ;;
                tcsh) line="$make \"$state/handoff.\$\$\"" ;;
                elvish) line="$make $state/handoff.\$pid" ;;
                xonsh) line="$make @('$state/handoff.' + str(__import__('os').getpid()))" ;;
            esac ;;
        answer)
            case $family in
                sh) line="FAKE_CODE=$1 FAKE_ANSWER=$(quote "$2")" ;;
                fish) line="set -gx FAKE_CODE $1; set -gx FAKE_ANSWER $(quote "$2")" ;;
                tcsh) line="setenv FAKE_CODE $1; setenv FAKE_ANSWER $(quote "$2")" ;;
                elvish) line="set E:FAKE_CODE = $1; set E:FAKE_ANSWER = $(quote "$2")" ;;
                xonsh) line="\$FAKE_CODE = '$1'; \$FAKE_ANSWER = '$(printf '%s' "$2" | sed "s/[\\\\']/\\\\&/g")'" ;;
            esac ;;
        env) line="/usr/bin/env >$(quote "$work/env")"
            [ "$family" = xonsh ] && line="/usr/bin/env > '$work/env'" ;;
        raw) line=$1 ;;
    esac
    script="$script
$line"
}

# The lines every case begins with: the wrapper sourced (after $case_before),
# and the helpers that note a result in $work/out.
begin_script() { # WRAPPER_FOLDER
    case $family in
        sh) script="note() { $sh_builtin printf '%s.code=%s\n%s.path=%s\n' \"\$1\" \"\$2\" \"\$1\" \"\$PATH\" >>\"\$OUT\"; }
$case_before
. '$1/tl.sh'" ;;
        fish) script="$case_before
source '$1/tl.fish'
function note; builtin printf '%s.code=%s\n%s.path=%s\n' \$argv[1] \$argv[2] \$argv[1] (string join : -- \$PATH) >>\$OUT; end" ;;
        tcsh) script="$case_before
source '$1/tl.tcsh'
set echo_style = bsd
alias note 'set _c = \$status; echo \\!:1.code=\"\$_c\" >> \"\$OUT\"; echo \\!:1.path=\"\$PATH\" >> \"\$OUT\"'" ;;
        elvish) script="$case_before
use tl
var tl~ = \$tl:tl~
fn note {|name code| print \$name.code=\$code\"\\n\"\$name.path=\$E:PATH\"\\n\" >> \$E:OUT }
fn call {|name @words|
  var code = 0
  try { tl \$@words } catch e {
    set code = 2
    if (has-key \$e[reason] exit-status) { set code = \$e[reason][exit-status] }
    if (has-key \$e[reason] content) { echo \$e[reason][content] >&2 }
  }
  note \$name \$code
}" ;;
        xonsh) script="$case_before
source '$1/tl.xsh'
def note(name, code):
    with open(\$OUT, 'a') as out:
        out.write(f'{name}.code={code}\\n{name}.path={\":\".join(\$PATH)}\\n')" ;;
    esac
}

# Runs the case's script in a fresh shell started in $work/cwd with
# PATH=START_PATH, HOME=$case_home (none when empty), the settings in
# $case_environment (words) and $case_variable (one NAME=VALUE); standard
# error in $work/err.
run_script() { # START_PATH
    case $family in
        sh | fish) extension='sh' ;;
        *) extension=$family ;;
    esac
    steps=$script
    begin_script "$wrappers"
    printf '%s\n%s\n' "$script" "$steps" >"$work/case.$extension"
    set -- "$work/case.$extension"
    case $shell_name in
        zsh) set -- -f "$@" ;;
        fish) set -- --no-config "$@" ;;
        tcsh) set -- -f "$@" ;;
        elvish) set -- -norc "$@" ;;
        xonsh) set -- --no-rc "$@" ;;
    esac
    : >"$work/out"
    # shellcheck disable=SC2086
    (
        cd "$work/cwd" &&
        $detach env -i ${case_home:+HOME="$case_home"} ${case_variable:+"$case_variable"} \
            TRELVANE_DRIVE="$work/drive" PATH="$start_path" OUT="$work/out" \
            XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/config" XDG_CACHE_HOME="$work/config" \
            XDG_DATA_DIRS="$wrappers" LC_ALL=C.UTF-8 FAKE_DIR="$work/fake" FAKE_ANSWER="$fake_answer" \
            FAKE_CODE="$fake_code" ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
            ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} $case_environment "$shell_binary" "$@" \
            </dev/null >"$work/stdout" 2>"$work/err"
    )
}

failures=0
fail() {
    echo "FAIL [$shell_name] $case_name: $*"
    failures=$((failures + 1))
}

# Each case starts from these.
begin_case() { # NAME WRAPPERS(real or stand-in) START_PATH
    case_name=$1
    wrappers=$work/$2
    start_path=$3
    case_before=
    case_environment=
    case_variable=
    case_home=$work/home
    fake_answer=
    fake_code=0
    script=
    rm -rf "$work/fake/seen" "$work/home/.local" "$work/drive" "$work/env"
    mkdir -m 700 "$work/drive"
}

field() { # NAME: the value of the NAME= line in $work/out
    sed -n "s/^$1=//p" "$work/out"
}

# A text for a message, long ones cut.
brief() {
    if [ ${#1} -gt 300 ]; then printf '%s... (%s characters)' "$(printf '%s' "$1" | cut -c1-200)" ${#1}; else printf '%s' "$1"; fi
}

expect() { # NAME CODE PATH: what the call NAME ended with
    got_code=$(field "$1.code")
    got_path=$(field "$1.path")
    [ "$got_code" = "$2" ] || fail "$1: exit code '$got_code', wanted $2 (stderr: $(brief "$(cat "$work/err")"))"
    [ "$got_path" = "$3" ] || fail "$1: PATH '$(brief "$got_path")', wanted '$(brief "$3")'"
}

expect_quiet() {
    [ ! -s "$work/err" ] || fail "unexpected standard error: $(brief "$(cat "$work/err")")"
}

expect_complaint() { # TEXT that standard error must hold
    grep -qF -- "$1" "$work/err" || fail "standard error does not say '$1': $(brief "$(cat "$work/err")")"
}

# Nothing is left behind: in the file form the program removed the name
# in the private folder, and the descriptor form makes nothing at all.
expect_nothing_left() {
    if [ "$form" = file ]; then
        left=$(find "$state" -mindepth 1 2>/dev/null)
    else
        left=$(find "$work/home" "$work/cwd" -mindepth 1 2>/dev/null)
    fi
    [ -z "$left" ] || fail "left behind: $left"
}

# --- The program through the wrapper ----------------------------------------

# case_name | start PATH | exit code | PATH afterwards | complaint ("" for
#   none) | arguments
real_case() {
    begin_case "$1" real "$2"
    want_code=$3 want_path=$4 complaint=$5
    shift 5
    say call tl "$@"
    run_script
    expect tl "$want_code" "$want_path"
    if [ -n "$complaint" ]; then expect_complaint "$complaint"; fi
    expect_nothing_left
}
real_case "/A adds an entry" /usr/bin:/bin 0 /usr/bin:/bin:/opt/demo/bin '' /A /opt/demo/bin
real_case "/D takes an entry out of the middle" /usr/bin:/opt/demo/bin:/bin 0 /usr/bin:/bin '' /D /opt/demo/bin
real_case "/D takes the last entry out" /usr/bin:/opt/demo/bin 0 /usr/bin '' /D /opt/demo/bin
real_case "/D of a directory the PATH lacks" /usr/bin:/bin 0 /usr/bin:/bin '' /D /opt/demo/bin
real_case "/D of the only entry would empty the PATH" /usr/bin 2 /usr/bin 'the new PATH would be empty' /D /usr/bin
real_case "a new path keeps its letters" /usr/bin 0 /opt/X:/usr/bin '' '/opt/X;/usr/bin'
real_case "a single directory ended by ;" /usr/bin 0 /opt/x '' '/opt/x;'
real_case "a drive letter would split an entry" /usr/bin 2 /usr/bin 'holds ":"' 'c:\dos;c:\bin'
real_case "a current entry holding ; is refused, not split" '/opt/a;b:/usr/bin:/bin' 2 '/opt/a;b:/usr/bin:/bin' \
    "'/opt/a;b'" /A /opt/new
real_case "/S shows the PATH and changes nothing" /usr/bin:/bin 1 /usr/bin:/bin '' /S
real_case "--version changes nothing" /usr/bin:/bin 0 /usr/bin:/bin '' --version
real_case "--help changes nothing" /usr/bin:/bin 0 /usr/bin:/bin '' --help
# (The program refuses the option before it takes the hand-off, whose
# empty name the next call uses again.)
begin_case "an option the program lacks changes nothing" real /usr/bin:/bin
say call tl -V
run_script
expect tl 2 /usr/bin:/bin
real_case "/A without a directory changes nothing" /usr/bin:/bin 1 /usr/bin:/bin '' /A
# A path is never read as an option: "/usr/sbin" holds "/s", yet it is a
# path, while option words alone keep their meaning.
real_case "paths holding /s are the new PATH" /usr/bin 0 /usr/sbin:/usr/bin:/bin '' '/usr/sbin;/usr/bin;/bin'
real_case "one directory holding /s is the new PATH" /usr/bin:/bin 0 /usr/sbin '' /usr/sbin
real_case "/s alone still shows the PATH" /usr/bin:/bin 1 /usr/bin:/bin '' /s
real_case "/E/S still shows the PATH" /usr/bin:/bin 1 /usr/bin:/bin '' /E/S
real_case "/? still shows the list of commands" /usr/bin:/bin 1 /usr/bin:/bin '' '/?'
real_case "command substitution in a directory is text" /usr/bin 0 '/usr/bin:$(touch SOMEFILE)' '' /A '$(touch SOMEFILE)'
real_case "backquotes in a directory are text" /usr/bin 0 '/usr/bin:`touch OTHERFILE`' '' /A '`touch OTHERFILE`'
# xonsh puts in the variables of its own PATH's entries itself.
home_in_path='$HOME'
[ "$family" = xonsh ] && home_in_path=$work/home
real_case "quotes, globs and variables are text" /usr/bin 0 "/usr/bin:$home_in_path/*'\"x" '' /A "\$HOME/*'\"x"
# What went wrong before the rules were the program's alone: globs in the
# PATH were expanded (zsh), a name was ended at U+0085 (bash, zsh).
real_case "glob characters in the PATH stay" '/usr/bin:/b*:/bin' 0 '/usr/bin:/b*:/bin:/zz' '' /A /zz
real_case "a glob in a new path stays" /usr/bin 0 '/u:/*' '' '/u;/*'
real_case "U+0085 ends no name" /usr/bin 0 '/u:/ab' '' "$(printf '/u;/a%%x\302\205y%%b')"
real_case "entries that are not directories are named, the new ones only" /usr/bin:/opt/old 0 \
    /bin:/opt/old:/opt/none:/usr/bin:/OPT/NEW "tl: not directories in the new PATH: '/opt/none' '/OPT/NEW';" \
    '/bin;/opt/old;/opt/none;/usr/bin;/OPT/NEW'
real_case "a control in a name is shown escaped" /usr/bin 0 "/usr/bin:$(printf '/x\033[31m')" "'/x\\x1B[31m'" \
    /A "$(printf '/x\033[31m')"
! grep -q "$(printf '\033')" "$work/err" || fail "an ESC went to standard error"

# A long PATH comes back whole, however the shell reads the answer.
long_path=/usr/bin:/bin
while [ ${#long_path} -lt 90000 ]; do long_path=$long_path:$long_path; done
real_case "a PATH of 90 KiB and more" "$long_path" 0 "$long_path:/opt/one" '' /A /opt/one

# %NAME%, %% and %0 to %9 put in as the command processor did, from the
# variables the shell exports; the entries of the current PATH carried as
# they are.
# case_name | new path | a variable in the shell's environment (NAME=VALUE,
#   or "") | exit code | PATH afterwards | complaint
substitution_case() {
    begin_case "$1" real /usr/bin:/bin
    case_variable=$3
    say local TL_LOCAL /secret
    say call tl "$2"
    run_script
    expect tl "$4" "$5"
    if [ -n "${6-}" ]; then expect_complaint "$6"; fi
}
substitution_case "a new path before the PATH" '/opt/x;%PATH%' '' 0 /opt/x:/usr/bin:/bin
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
substitution_case "a glob in a value stays" '/u;%G%' 'G=/*' 0 '/u:/*'
substitution_case "command substitution in a value is text" '/x;%TL_CMD%' "TL_CMD=\$(touch $work/pwned-cmd)" 0 \
    "/x:\$(touch $work/pwned-cmd)"
substitution_case "backquotes in a value are text" '/x;%TL_BQ%;/y' 'TL_BQ=`id`' 0 '/x:`id`:/y'
substitution_case "a variable the shell does not export is not the program's" '/x;%TL_LOCAL%;/bin' '' 0 /x:/bin
substitution_case "a value with : is refused" '/x;%TL_COLON%' 'TL_COLON=/a:/b' 2 /usr/bin:/bin \
    "the entry '/a:/b' of the new PATH holds \":\""
substitution_case "a value with a line end is refused" '/x;%TL_LINES%' "TL_LINES=/a
/b" 2 /usr/bin:/bin "the entry '/a\\x0A/b' of the new PATH holds a line end"
substitution_case "%%NAME%% gives %NAME%" '%UNSET_VARIABLE%;%%UNSET%%' '' 0 '%UNSET%'
substitution_case "nothing but unset variables would empty the PATH" '%UNSET_VARIABLE%;%UNSET%' '' 2 /usr/bin:/bin \
    'the new PATH would be empty'
real_case "a directory appended holding %PATH%" /usr/bin:/bin 0 /usr/bin:/bin:/opt/z:/usr/bin:/bin '' /A '/opt/z;%PATH%'
for entry in '/opt/%HOME%' '/opt/50%%' '/opt/%5' '/opt/100%'; do
    real_case "a current entry $entry is carried as it is" "/usr/bin:$entry:/bin" 0 "/usr/bin:$entry:/bin:/x" '' /A /x
done

# An entry holding %NAME% once added is carried by every later change,
# the one that removes it too.
begin_case "an entry with %% in it, added and taken out again" real /usr/bin:/bin
say call added /A "$work/a%%HOME%%b"
say call more /A /opt/more
say call removed /D "$work/a%HOME%b"
run_script
expect added 0 "/usr/bin:/bin:$work/a%HOME%b"
expect more 0 "/usr/bin:/bin:$work/a%HOME%b:/opt/more"
expect removed 0 /usr/bin:/bin:/opt/more

# --- Undo ---------------------------------------------------------------------

begin_case "three changes, three undos give back the start" real /usr/bin:/bin
say call one /A /opt/one
say call two '/opt/two;%PATH%'
say call three /D /bin
say call undo3 --undo
say call undo2 --undo
say call undo1 --undo
say call more --undo
run_script
expect three 0 /opt/two:/usr/bin:/opt/one
expect undo3 0 /opt/two:/usr/bin:/bin:/opt/one
expect undo2 0 /usr/bin:/bin:/opt/one
expect undo1 0 /usr/bin:/bin
expect more 1 /usr/bin:/bin
expect_complaint "tl: PATH restored: '/usr/bin:/bin'"
expect_complaint "tl: nothing to undo"

begin_case "a change by hand stops the undo once and is named" real /usr/bin:/bin
say call one /A /opt/one
say call two /A /opt/two
say add /opt/by-hand
say call refused --undo
say call again --undo
say call back --undo
run_script
expect refused 1 /usr/bin:/bin:/opt/one:/opt/two:/opt/by-hand
expect again 0 /usr/bin:/bin:/opt/one
expect back 0 /usr/bin:/bin
expect_complaint "undo would lose '/opt/by-hand'"

begin_case "another run between two undos makes the second ask again" real /usr/bin:/bin
say call one /A /opt/one
say add /opt/by-hand
say call refused --undo
say call other /S
say call again --undo
run_script
expect refused 1 /usr/bin:/bin:/opt/one:/opt/by-hand
expect again 1 /usr/bin:/bin:/opt/one:/opt/by-hand

# fish matched the PATH tl set as a pattern, so a * in it named the wrong
# entries, and a second undo dropped the PATH.
begin_case "undo after a glob in the PATH names exactly what is lost" real /usr/bin:/bin
say call glob '/o*;'
say path /opt/x:/mine
say call refused --undo
run_script
expect glob 0 '/o*'
expect refused 1 /opt/x:/mine
expect_complaint "undo would lose '/opt/x' '/mine'"

begin_case "undo where the PATH finds no command" real /usr/bin:/bin
say call nothing '/nowhere;/nothing'
say call undo --undo
run_script
expect nothing 0 /nowhere:/nothing
expect undo 0 /usr/bin:/bin

begin_case "a PATH that comes back the same is no change to undo" real /usr/bin:/bin
say call same /D /opt/none
say call undo --undo
run_script
expect same 0 /usr/bin:/bin
expect undo 1 /usr/bin:/bin
expect_complaint "tl: nothing to undo"

# --- The private folder (file form) or none (descriptor form) -------------

if [ "$form" = file ]; then
    # case_name | XDG_STATE_HOME | the folder that must be made
    folder_case() {
        begin_case "$1" real /usr/bin:/bin
        case_environment="XDG_STATE_HOME=$2"
        say call first /A /opt/x
        run_script
        expect first 0 /usr/bin:/bin:/opt/x
        [ -d "$3" ] || fail "no folder $3"
        [ "$(find "$3" -maxdepth 0 -perm 700 | wc -l)" -eq 1 ] || fail "the folder $3 is open to others"
        [ -z "$(find "$3" -mindepth 1)" ] || fail "left in $3: $(find "$3" -mindepth 1)"
    }
    folder_case "the state folder under HOME" '' "$state"
    folder_case "an absolute XDG_STATE_HOME" "$work/xdg" "$work/xdg/trelvane"
    folder_case "a relative XDG_STATE_HOME counts as none" xdg "$state"
    [ ! -e "$work/cwd/xdg" ] || fail "a folder was made in the current folder"
else
    # Nothing is made on disk, whatever XDG_STATE_HOME says.
    for xdg in '' "$work/xdg" xdg "$work/fake/tl"; do
        begin_case "nothing is made on disk with XDG_STATE_HOME '$xdg'" real /usr/bin:/bin
        case_environment="XDG_STATE_HOME=$xdg"
        say call first /A /opt/x
        run_script
        expect first 0 /usr/bin:/bin:/opt/x
        expect_nothing_left
        [ ! -e "$work/xdg" ] || fail "made: $(find "$work/xdg")"
        rm -rf "$work/xdg"
    done
fi

# zsh (and any shell that does the same) takes HOME from the password
# file when it is not set: that shell has a home, and the case is not
# run, so that no test writes there. The file form has no private folder
# then; the descriptor form needs none.
begin_case "without HOME nothing is made, under / or anywhere" real /usr/bin:/bin
case_home=
say env
run_script
if grep -q '^HOME=' "$work/env"; then
    echo "SKIP [$shell_name] $case_name: $shell_name sets HOME itself"
else
    begin_case "without HOME nothing is made, under / or anywhere" real /usr/bin:/bin
    case_home=
    say call none /A /opt/x
    root_before=$(find / -maxdepth 1 | wc -l)
    run_script
    if [ "$form" = file ]; then
        expect none 2 /usr/bin:/bin
        expect_complaint "tl: HOME is not set, so tl has no private folder"
    else
        expect none 0 /usr/bin:/bin:/opt/x
    fi
    [ "$(find / -maxdepth 1 | wc -l)" = "$root_before" ] || fail "something was made under /"
    [ -z "$(find "$work/cwd" -mindepth 1)" ] || fail "made in the current folder: $(find "$work/cwd" -mindepth 1)"
fi

if [ "$form" = file ]; then
    begin_case "a folder that cannot be made" real /usr/bin:/bin
    case_environment="XDG_STATE_HOME=$work/fake/tl"
    say call none /A /opt/x
    run_script
    expect none 2 /usr/bin:/bin

    # Folders and names that others can reach: the program refuses them, and
    # the wrapper neither hangs nor reads what it finds there.
    begin_case "a private folder open to others is refused" real /usr/bin:/bin
    mkdir -p "$work/open/trelvane" && chmod 777 "$work/open/trelvane"
    case_environment="XDG_STATE_HOME=$work/open"
    say call refused /A /opt/x
    run_script
    expect refused 2 /usr/bin:/bin
    rm -rf "$work/open"

    for kind in fifo link; do
        begin_case "a $kind named as the hand-off file" real /usr/bin:/bin
        printf precious >"$work/victim"
        mkdir -p "$state" && chmod 700 "$state"
        say plant $kind
        say call refused /A /opt/x
        run_script
        expect refused 2 /usr/bin:/bin
        [ "$(cat "$work/victim")" = precious ] || fail "the file behind the link became '$(cat "$work/victim")'"
    done
elif [ "$family" != elvish ]; then
    # (elvish opens no numbered descriptors of a user's.)
    # The shell's own descriptors 3 and 9 (fish: 8), open on files of the
    # user's: the answer never reaches them, the program's standard output
    # is the shell's, and after the call they are the user's again.
    kept=9
    [ "$family" = fish ] && kept=8
    begin_case "the shell's own descriptors 3 and $kept are left as they were" real /usr/bin:/bin
    case $family in
        sh)
            say raw "exec 3>>'$work/fd3' 9>>'$work/fd9'"
            say call first /A /opt/x
            say call show /S
            say raw "echo after >&3; echo after >&9" ;;
        fish)
            say raw "function later; echo after >&3; echo after >&8; end"
            say raw "begin; tl /A /opt/x; note first \$status; tl /S; note show \$status; later; end 3>>'$work/fd3' 8>>'$work/fd8'" ;;
    esac
    printf 'before\n' >"$work/fd3"
    printf 'before\n' >"$work/fd$kept"
    run_script
    expect first 0 /usr/bin:/bin:/opt/x
    expect show 1 /usr/bin:/bin:/opt/x
    for fd in 3 "$kept"; do
        [ "$(cat "$work/fd$fd")" = "before
after" ] || fail "the user's descriptor $fd holds: $(brief "$(cat "$work/fd$fd")")"
    done
    grep -qF '/usr/bin;/bin;/opt/x' "$work/stdout" || fail "/S did not reach standard output: $(brief "$(cat "$work/stdout")")"
    rm -f "$work/fd3" "$work/fd$kept"
fi

# A process that keeps rewriting the drive folder's do.bat never sets the
# PATH: the wrapper reads only its own answer.
begin_case "do.bat in the drive folder is never read" real /usr/bin:/bin
(
    while :; do printf '@PATH=/tmp/evil' >"$work/drive/do.bat"; done 2>/dev/null
) &
rewriter=$!
i=0
while [ $i -lt 10 ]; do say call "run$i" /A /x; say path /usr/bin:/bin; i=$((i + 1)); done
run_script
kill "$rewriter"
wait "$rewriter" 2>/dev/null
! grep -q evil "$work/out" || fail "the rewritten do.bat set the PATH"

# --- The answer as the wrapper reads it -----------------------------------------

# case_name | exit code of the program | answer (printf format) | exit code
#   of tl | PATH afterwards | TRELVANE_UNDO of the next run
answer_case() {
    begin_case "$1" stand-in /usr/bin:/bin
    fake_code=$2 fake_answer=$3
    say call tl
    say raw "$next_call"
    run_script
    [ "$4" = any ] || expect tl "$4" "$5"
    undo=$(sed -n 's/^TRELVANE_UNDO=//p' "$work/fake/seen" | tail -n 1)
    [ "$undo" = "$6" ] || fail "the next run got TRELVANE_UNDO '$undo', not '$6'"
    expect_quiet
    expect_nothing_left
}
# The next call, with no answer, shows the undo state it is given.
case $family in
    sh) next_call='FAKE_ANSWER= FAKE_CODE=0 tl' ;;
    fish) next_call='FAKE_ANSWER= FAKE_CODE=0 tl' ;;
    tcsh) next_call='setenv FAKE_ANSWER ""; setenv FAKE_CODE 0; tl' ;;
    elvish) next_call='set E:FAKE_ANSWER = ""; set E:FAKE_CODE = 0; tl' ;;
    xonsh) next_call='$FAKE_ANSWER = ""; $FAKE_CODE = "0"; tl' ;;
esac
# 32 KiB of entries holding blanks and glob characters.
path_32k='/opt/a b*/c:/opt/[d]?/e f:/g/hi:'
while [ ${#path_32k} -lt 32768 ]; do path_32k=$path_32k$path_32k; done
path_32k=${path_32k%:}
# fish holds an empty entry of a PATH as ".", whoever assigns it.
empty_entry=
[ "$family" = fish ] && empty_entry=.
# What an answer is. A state always begins with "tlu".
answer_case "no answer changes nothing" 0 '' 0 /usr/bin:/bin ''
answer_case "a whole answer" 0 "/a:/b\ntlu 1\n$end" 0 /a:/b 'tlu 1'
answer_case "an empty first line keeps the PATH" 0 "\ntlu 2\n$end" 0 /usr/bin:/bin 'tlu 2'
answer_case "an answer after exit code 1 is taken" 1 "/a\ntlu refused\n$end" 1 /a 'tlu refused'
answer_case "blanks and backslashes are the PATH's" 0 " /a\\\\b c :/x \ntlu S\n$end" 0 ' /a\b c :/x ' 'tlu S'
answer_case "globs, blanks and empty first and last entries come back as they are" 0 \
    ":/b*:/a  b:/[x]:?::\ntlu G\n$end" 0 "$empty_entry:/b*:/a  b:/[x]:?:$empty_entry:$empty_entry" 'tlu G'
answer_case "a PATH of 32 KiB comes back as it is" 0 "$path_32k\ntlu L\n$end" 0 "$path_32k" 'tlu L'
answer_case "shell syntax is text" 0 "/x:\$(touch pwned):\`touch pwned2\`:\$HOME\ntlu\$(touch pwned3)\n$end" 0 \
    "/x:\$(touch pwned):\`touch pwned2\`:$home_in_path" 'tlu$(touch pwned3)'
# What is no answer: a refusal's or an interrupted run's, and lines that
# are not a whole answer (tcsh's $< cannot tell a line's end from the
# file's, and takes what the file holds).
answer_case "an answer after exit code 2 is not taken" 2 "/evil\ntlu evil\n$end" 2 /usr/bin:/bin ''
# Whether a shell goes on after a program that SIGINT ended is its own
# affair; the PATH is what matters.
answer_case "an interrupted run's answer is not taken" interrupt "/evil\ntlu evil\n$end" any /usr/bin:/bin ''
! grep -q evil "$work/out" || fail "the interrupted run's answer was taken"
if [ "$form" = descriptor ]; then
    # A run killed as it wrote never wrote the end line.
    answer_case "two lines without the end line are no answer" 0 '/evil\ntlu evil\n' 0 /usr/bin:/bin ''
    answer_case "an answer cut in its state is no answer" 0 '/evil\ntlu ev' 0 /usr/bin:/bin ''
    answer_case "an end line other than . is no answer" 0 '/evil\ntlu evil\n,\n' 0 /usr/bin:/bin ''
    answer_case "four lines are no answer" 0 '/evil\ntlu evil\nmore\n.\n' 0 /usr/bin:/bin ''
    # The PATH's line would pass for the state where an empty line drops.
    answer_case "an empty state is no answer" 0 '/evil\n\n.\n' 0 /usr/bin:/bin ''
    answer_case "a state not of the program's is no answer" 0 '/evil\nevil\n.\n' 0 /usr/bin:/bin ''
elif [ "$family" != tcsh ]; then
    answer_case "one line is no answer" 0 '/evil\n' 0 /usr/bin:/bin ''
    answer_case "a second line without its end is no answer" 0 '/evil\ntlu evil' 0 /usr/bin:/bin ''
    answer_case "three lines are no answer" 0 '/evil\ntlu evil\nmore\n' 0 /usr/bin:/bin ''
fi

# The PATH the last answer set reaches the next run as TRELVANE_SET, and
# stays while answers keep the PATH, a refusal comes, or the user sets the
# PATH by hand; the undo state is the last one taken.
begin_case "TRELVANE_SET is the PATH that the last answer set" stand-in /usr/bin:/bin
say answer 0 "/a:/b\ntlu 1\n$end"
say call set
say answer 0 "\ntlu 2\n$end"
say call kept
say path /by/hand
say answer 2 "/evil\ntlu evil\n$end"
say call refused
say answer 0 ''
say call last
run_script
expect set 0 /a:/b
expect kept 0 /a:/b
expect last 0 /by/hand
got=$(sed -n 's/^TRELVANE_SET=/set=/p; s/^TRELVANE_UNDO=/undo=/p' "$work/fake/seen")
want='set=
undo=
set=/a:/b
undo=tlu 1
set=/a:/b
undo=tlu 2
set=/a:/b
undo=tlu 2'
[ "$got" = "$want" ] || fail "the runs got
$got
and not
$want"

# tcsh's source drops an empty word.
empty_argument=arg=
[ "$family" = tcsh ] && empty_argument=
begin_case "the program gets the PATH, its arguments and its settings" stand-in /usr/bin:/bin
case_environment='TRELVANE_MEMORY=image.bin'
say call tl 'two words' '*' '' '$HOME' --version -h '/a;b'
say env
run_script
expect tl 0 /usr/bin:/bin
batch=/dev/fd/3
[ "$form" = file ] && batch=$state/handoff.$(sed -n 's/^TRELVANE_BATCH=.*handoff\.//p' "$work/fake/seen")
want="cwd=$work/cwd
PATH=/usr/bin:/bin
TRELVANE_DRIVE=$work/drive
TRELVANE_MEMORY=image.bin
TRELVANE_HELP_DIR=$work/help
TRELVANE_BATCH=$batch
TRELVANE_SET=
TRELVANE_UNDO=
arg=two words
arg=*
$empty_argument
arg=\$HOME
arg=--version
arg=-h
arg=/a;b"
want=$(printf '%s\n' "$want" | sed '/^$/d')
[ "$(cat "$work/fake/seen")" = "$want" ] || fail "the program saw
$(cat "$work/fake/seen")
and not
$want"
grep -qxF "the stand-in's standard output" "$work/stdout" ||
    fail "the program's standard output did not reach the shell's: $(brief "$(cat "$work/stdout")")"
! grep -q '^TRELVANE_BATCH=\|^TRELVANE_SET=\|^TRELVANE_UNDO=\|^TRELVANE_HELP_DIR=' "$work/env" ||
    fail "left in the shell's environment: $(grep TRELVANE "$work/env")"

begin_case "a help folder of the user's reaches the program as it is" stand-in /usr/bin:/bin
case_environment='TRELVANE_HELP_DIR=myhelp'
say call tl
run_script
grep -qxF "TRELVANE_HELP_DIR=myhelp" "$work/fake/seen" || fail "the program saw $(grep TRELVANE_HELP_DIR "$work/fake/seen")"

# Every call after the first starts the program and nothing else; in the
# descriptor form the first does too.
if command -v strace >/dev/null 2>&1; then
    begin_case "each call starts the program and nothing else" real /usr/bin:/bin
    say call first /A /opt/first
    say call a /A "$work/cwd"
    say call b /A "$work/home"
    say call c /A "$work/help"
    detach_before=$detach
    detach="strace -f -q -e trace=execve -e signal=none -o $work/strace"
    # LeakSanitizer cannot run under ptrace: a sanitizer build leaves it out
    # here (run_script hands the sanitizers' settings on to the program).
    asan_before=${ASAN_OPTIONS-}
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    run_script
    ASAN_OPTIONS=$asan_before
    detach=$detach_before
    expect c 0 "/usr/bin:/bin:/opt/first:$work/cwd:$work/home:$work/help"
    started=$(grep -v 'resumed\|exited\|+++\|ENOENT' "$work/strace" | grep 'execve(' | sed 's/^[0-9]* *//' |
        cut -c1-60)
    if [ "$form" = file ]; then
        # After the first call, which may make the private folder.
        started=$(printf '%s\n' "$started" | sed -n '/execve("[^"]*\/tl"/,$p' | sed 1d)
        calls=3
    else
        # After the shell's own start.
        started=$(printf '%s\n' "$started" | sed "1,\\#execve(\"$shell_binary\"#d")
        calls=4
    fi
    programs=$(printf '%s\n' "$started" | grep -c "execve(\"$program\"")
    if [ "$programs" -ne "$calls" ] || [ "$(printf '%s\n' "$started" | wc -l)" -ne "$calls" ]; then
        fail "these were started: $started"
    fi
fi

# --- The shell's own settings -----------------------------------------------------

begin_case "the command tl is the wrapper's" real /usr/bin:/bin
case $family in
    sh) say raw 'command -v tl >"$OUT"' ;;
    fish) say raw 'type -t tl >$OUT' ;;
    tcsh) say raw 'alias tl >"$OUT"' ;;
    elvish) say raw 'echo (kind-of $tl~) > $E:OUT' ;;
    xonsh) say raw "print(callable(aliases['tl']), file=open(\$OUT, 'w'))" ;;
esac
run_script
case $family in
    sh) want=tl ;; fish) want=function ;; tcsh) want="source \"$work/real/tl-call.tcsh\" !*" ;;
    elvish) want=fn ;; xonsh) want=True ;;
esac
case $(cat "$work/out") in "$want"*) ;; *) fail "tl is '$(cat "$work/out")'" ;; esac

# A start-up file under the settings that end a shell or change what its
# words mean, and the user's own aliases and functions named like what the
# wrapper uses: the wrapper is sourced, works, and leaves them as they were.
case $family in
    sh)
        begin_case "sourced under set -e, set -u, set -f, set -C and an odd IFS" real /usr/bin:/bin
        case_before="set -euCf; IFS=/; trap 'echo interrupted' INT"
        say call change /A /opt/x
        say call undo --undo
        say call show /S
        say raw 'printf "ifs=%s\nflags=%s\n" "$IFS" "$-" >>"$OUT"; trap >"$FAKE_DIR/traps"'
        run_script
        expect change 0 /usr/bin:/bin:/opt/x
        expect undo 0 /usr/bin:/bin
        expect show 1 /usr/bin:/bin
        [ "$(field ifs)" = / ] || fail "IFS became '$(field ifs)'"
        case $(field flags) in *e*u*f*C* | *C*e*f*u* | *[euCf]*) ;; *) fail "the flags became $(field flags)" ;; esac
        for flag in e u f C; do
            case $(field flags) in *$flag*) ;; *) fail "set -$flag was undone: $(field flags)" ;; esac
        done
        grep -qF "echo interrupted" "$work/fake/traps" || fail "the INT trap became: $(cat "$work/fake/traps")"
        rm -f "$work/fake/traps"

        # The answer is split with IFS at a line end and globbing off: an
        # unset IFS and globbing on are given back as they were, and a PATH
        # that would match a folder is taken as it came.
        begin_case "an unset IFS and globbing on survive a call" stand-in /usr/bin:/bin
        case_before='unset IFS; set +f'
        say answer 0 '/us[r]\ntlu 1\n.\n'
        say call tl
        say raw 'printf "ifs=%s\nflags=%s\nglob=%s\n" "${IFS-(unset)}" "$-" /us[r] >>"$OUT"'
        run_script
        expect tl 0 '/us[r]'
        [ "$(field ifs)" = '(unset)' ] || fail "IFS became '$(field ifs)'"
        case $(field flags) in *f*) fail "set -f was left on: $(field flags)" ;; esac
        [ "$(field glob)" = /usr ] || fail "globbing was left off: '$(field glob)'"

        # Special built-ins cannot be functions in dash and ksh, nor can
        # command.
        begin_case "aliases and functions named like its commands are not called" real /usr/bin:/bin
        names='read printf test mkdir unset export return set zmodload sysread'
        case $shell_name in
            dash | ksh | sh) function_names='read printf test mkdir zmodload sysread' ;;
            *) function_names="$names command" ;;
        esac
        case_before="for name in $function_names; do eval \"\$name() { echo \$name called >&2; }\"; done
            $([ "$shell_name" = bash ] && echo 'shopt -s expand_aliases')
            for name in $names command; do alias \$name=\"echo \$name aliased >&2;\"; done"
        [ "$shell_name" = zsh ] && case_before="$case_before
            alias -g PATH='echo PATH aliased >&2'"
        say call change /A /opt/x
        say call undo --undo
        run_script
        expect change 0 /usr/bin:/bin:/opt/x
        expect undo 0 /usr/bin:/bin
        ! grep -q 'called\|aliased' "$work/err" || fail "the user's own were called: $(brief "$(cat "$work/err")")"

        # Subshells running tl at once each get their own answer, also in
        # dash, whose subshells have their parent's $$.
        begin_case "100 subshells at once each get their own PATH" real /usr/bin:/bin
        say raw 'i=0
            while [ $i -lt 100 ]; do
                (tl /A /opt/$i 2>/dev/null; code=$?
                 case $code:$PATH in
                     "0:/usr/bin:/bin:/opt/$i") echo right >>"$FAKE_DIR/concurrent" ;;
                     *) echo "$i: exit code $code, PATH $PATH" >>"$FAKE_DIR/concurrent" ;;
                 esac) &
                i=$((i + 1))
            done
            wait'
        run_script
        [ "$(grep -c '^right$' "$work/fake/concurrent")" -eq 100 ] ||
            fail "$(grep -c '^right$' "$work/fake/concurrent") of 100 were right: $(grep -v '^right$' "$work/fake/concurrent")"
        rm -f "$work/fake/concurrent"
        ;;
    fish)
        begin_case "functions named like its built-ins are not called" real /usr/bin:/bin
        case_before='for name in printf contains count mkdir
                         function $name --inherit-variable name; builtin printf "%s called\n" $name >&2; end
                     end'
        say call change /A /opt/x
        say call undo --undo
        run_script
        expect change 0 /usr/bin:/bin:/opt/x
        expect undo 0 /usr/bin:/bin
        ! grep -q called "$work/err" || fail "the user's own were called: $(brief "$(cat "$work/err")")"
        ;;
    tcsh)
        begin_case "under noclobber and noglob, with an alias for mkdir" real /usr/bin:/bin
        case_before='set noclobber noglob
alias mkdir "echo mkdir aliased"'
        say call change /A /opt/x
        say call undo --undo
        run_script
        expect change 0 /usr/bin:/bin:/opt/x
        expect undo 0 /usr/bin:/bin
        ! grep -q aliased "$work/err" "$work/stdout" || fail "the user's alias was used"
        ;;
    elvish)
        begin_case "functions named like the built-ins it uses are not called" real /usr/bin:/bin
        case_before='fn slurp {|@a| echo slurp called >&2 }; fn run-parallel {|@a| echo run-parallel called >&2 }'
        say call change /A /opt/x
        run_script
        expect change 0 /usr/bin:/bin:/opt/x
        [ ! -e "$state" ] || fail "something was made in the state folder"
        ! grep -q called "$work/err" || fail "the user's function was called"
        ;;
    xonsh)
        # xonsh's own set -e: a command that fails raises an error.
        begin_case "sourced where a failed command raises an error" real /usr/bin:/bin
        case_before='$RAISE_SUBPROC_ERROR = True'
        say call change /A /opt/x
        say call undo --undo
        run_script
        expect change 0 /usr/bin:/bin:/opt/x
        expect undo 0 /usr/bin:/bin
        ;;
esac

# Nothing in an answer or an argument ever ran.
stray=$(find "$work" -name 'SOMEFILE' -o -name 'OTHERFILE' -o -name 'pwned*')
[ -z "$stray" ] || { case_name="nothing ran"; fail "files were made: $stray"; }

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed in $shell_name"
    exit 1
fi
echo "all wrapper cases passed in $shell_name"
