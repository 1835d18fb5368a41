#!/bin/sh
# The cost of the shell wrappers: RUNS calls of `tl /A DIR` through the
# installed wrapper in one shell, with a PATH of 1 KiB, 32 KiB and 128 KiB
# set again before each call, beside the same loop in the same shell
# running the program alone, handed what the wrapper hands it: in the sh
# family and fish TRELVANE_BATCH=/dev/fd/3 with 3 on a command
# substitution's pipe, elsewhere the hand-off file made and named; the PATH
# the wrapper set last as TRELVANE_SET and an empty TRELVANE_UNDO; but the
# answer neither split nor assigned. The shell starts once for each loop,
# so that its start is not measured. Prints
# the time of one call and the ratios: wrapper to program, and each at 32
# and 128 KiB to itself at 1 KiB (linear work gives at most 32 and 128; a
# quadratic one, thousands).
#
# Then what sourcing the wrapper adds to a new shell: the shell started
# with its start-up files left out, once bare and once sourcing the
# wrapper, by hyperfine when it is installed (else RUNS starts timed with
# date), and the programs that the sourcing runs, by strace.
#
# usage: tools/bench/wrapper-bench.sh [BUILD_DIR] [RUNS] [SHELL...]
#        (defaults: build, 200, every shell installed of sh dash bash zsh
#        ksh fish tcsh elvish xonsh)
#
# Installs BUILD_DIR into a folder of the benchmark's own. The PATHs are
# made of existing directories, so that the program warns of none; the
# undo state grows as a user's would, to the program's bound. One
# environment string holds at most 128 KiB on Linux, so the largest PATH
# stops 256 bytes short of it. Needs GNU date (nanoseconds) and cmake.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-200}
[ $# -gt 2 ] && shift 2 || set --
shells=${*:-sh dash bash zsh ksh fish tcsh elvish xonsh}
if [ ! -x "$build/tl" ]; then
    echo "wrapper-bench: no program in $build; build it first (the README's first set-up command)" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tl-wrapper-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
share=$work/prefix/share/trelvane
program=$work/prefix/bin/tl
mkdir -p "$work/home" "$work/drive" "$work/dirs/new" "$work/alone"
chmod 700 "$work/alone"

# PATHs of existing directories, about SIZE bytes each.
sizes="1024 32768 $((131072 - 256))"
for size in $sizes; do
    awk -v size="$size" -v base="$work/dirs" 'BEGIN {
        for (i = 0; length_so_far + length(base) + 8 < size; i++) {
            entry = sprintf("%s/d%05d", base, i)
            length_so_far += length(entry) + 1
            print entry
        }
    }' >"$work/names"
    xargs mkdir -p <"$work/names"
    paste -s -d: "$work/names" | tr -d '\n' >"$work/path-$size"
done

# loop SHELL KIND SIZE: the nanoseconds of RUNS calls of KIND in one SHELL,
# the PATH of SIZE bytes set before each: wrapper (the undo state growing
# as a user's would), fresh (the wrapper with its undo state emptied before
# each call, so that the program is handed what it is handed alone) or
# program. The PATH each call sets, and so the wrapper's TRELVANE_SET after
# the first, is the long one and DIR.
loop() {
    shell=$1 kind=$2 path_file=$work/path-$3 dir=$work/dirs/new alone=$work/alone/handoff
    case $shell in
        fish) script="source $share/tl.fish; set long (cat $path_file); set start (date +%s%N)
            for i in (seq $runs)
                $([ "$kind" = fresh ] && echo "set -g __tl_undo_state ''")
                $([ "$kind" != program ] && echo "set -gx PATH \$long; tl /A $dir >/dev/null 2>&1" ||
                    echo "set -l answer (PATH=\$long TRELVANE_BATCH=/dev/fd/3 TRELVANE_SET=\"\$long:$dir\" TRELVANE_UNDO= $program /A $dir 3>&1 >/dev/null 2>&1)")
            end
            set -gx PATH /usr/bin /bin; echo (math (date +%s%N) - \$start)" ;;
        tcsh) script="source $share/tl.tcsh
            set long = \"\`cat $path_file\`\"; set start = \`date +%s%N\`; @ i = 0
            while (\$i < $runs)
                $([ "$kind" = fresh ] && echo "set _tl_undo_state = ''")
                $([ "$kind" != program ] && echo "setenv PATH \"\$long\"; tl /A $dir >& /dev/null" ||
                    echo "echo -n >>! $alone; setenv PATH \"\$long\"; setenv TRELVANE_BATCH $alone; setenv TRELVANE_SET \"\${long}:$dir\"; setenv TRELVANE_UNDO ''; $program /A $dir >& /dev/null; unsetenv TRELVANE_BATCH TRELVANE_SET TRELVANE_UNDO")
                @ i++
            end
            setenv PATH /usr/bin:/bin; set end = \`date +%s%N\`; @ ns = \$end - \$start; echo \$ns" ;;
        elvish) script="use file; use tl; var tl~ = \$tl:tl~; var long = (slurp < $path_file); var start = (date +%s%N)
            for i [(range $runs)] {
                $([ "$kind" = fresh ] && echo "set tl:undo-state = ''")
                $([ "$kind" != program ] && echo "set E:PATH = \$long; tl /A $dir > /dev/null 2>&1" ||
                    echo "var p = (file:pipe); run-parallel { tmp E:PATH = \$long; tmp E:TRELVANE_BATCH = /dev/fd/3; tmp E:TRELVANE_SET = \$long':$dir'; tmp E:TRELVANE_UNDO = ''; $program /A $dir 3>\$p[w] > /dev/null 2>&1; file:close \$p[w] } { var answer = (slurp < \$p[r]) }; file:close \$p[r]")
            }
            set E:PATH = /usr/bin:/bin; echo (- (date +%s%N) \$start)" ;;
        xonsh) script="source $share/tl.xsh
import time, os, subprocess
long = open('$path_file').read()
start = time.perf_counter_ns()
for i in range($runs):
    $([ "$kind" = fresh ] && echo "_tl_xonsh['loaded']()['tl'].__globals__['undo_state'] = ''")
    $([ "$kind" != program ] && echo "\$PATH = long.split(':'); tl /A $dir > /dev/null 2>&1" ||
        echo "os.close(os.open('$alone', os.O_RDWR | os.O_CREAT, 0o600)); \$[env PATH=@(long) TRELVANE_BATCH=$alone TRELVANE_SET=@(long + ':$dir') TRELVANE_UNDO= $program /A $dir > /dev/null 2>&1]")
print(time.perf_counter_ns() - start)" ;;
        *) script=". $share/tl.sh; long=\$(cat $path_file); start=\$(date +%s%N); i=0
            while [ \$i -lt $runs ]; do
                $([ "$kind" = fresh ] && echo "_tl_undo_state=")
                $([ "$kind" != program ] && echo "PATH=\$long; tl /A $dir >/dev/null 2>&1" ||
                    echo "answer=\$(PATH=\$long TRELVANE_BATCH=/dev/fd/3 TRELVANE_SET=\$long:$dir TRELVANE_UNDO= $program /A $dir 3>&1 >/dev/null 2>&1)")
                i=\$((i + 1))
            done
            PATH=/usr/bin:/bin; echo \$((\$(date +%s%N) - start))" ;;
    esac
    printf '%s\n' "$script" >"$work/loop"
    case $shell in
        zsh) set -- -f ;; fish) set -- --no-config ;; tcsh) set -- -f ;; elvish) set -- -norc ;; xonsh) set -- --no-rc ;;
        *) set -- ;;
    esac
    rm -rf "$work/state"
    env -i HOME="$work/home" XDG_STATE_HOME="$work/state" TRELVANE_DRIVE="$work/drive" PATH=/usr/bin:/bin \
        XDG_DATA_DIRS="$work/prefix/share" XDG_CONFIG_HOME="$work/home" XDG_DATA_HOME="$work/home" \
        "$shell" "$@" "$work/loop" </dev/null | tail -n 1
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# per_call NS: the time of one call in milliseconds.
per_call() { awk -v t="$1" -v n="$runs" 'BEGIN { printf "%.3f", t / n / 1e6 }'; }

echo "$runs calls of tl /A DIR in one shell; times are of one call in ms"
printf '%-7s %5s %9s %9s %9s %9s %9s %9s %9s\n' shell PATH wrapper fresh program wr/prog fresh/prog \
    'fresh/1K' 'prog/1K'
for shell in $shells; do
    command -v "$shell" >/dev/null 2>&1 || { echo "$shell: not installed"; continue; }
    for size in $sizes; do
        wrapper=$(loop "$shell" wrapper "$size")
        fresh=$(loop "$shell" fresh "$size")
        alone=$(loop "$shell" program "$size")
        if [ "$size" = 1024 ]; then fresh_1k=$fresh program_1k=$alone; fi
        printf '%-7s %4sK %9s %9s %9s %9s %9s %9s %9s\n' "$shell" $((size / 1024)) "$(per_call "$wrapper")" \
            "$(per_call "$fresh")" "$(per_call "$alone")" "$(ratio "$wrapper" "$alone")" "$(ratio "$fresh" "$alone")" \
            "$(ratio "$fresh" "$fresh_1k")" "$(ratio "$alone" "$program_1k")"
    done
done

# Sourcing in a new shell: the bare start and the start with the wrapper.
echo
echo "A new shell sourcing the wrapper; times of one start in ms"
printf '%-7s %9s %13s %7s %s\n' shell bare 'with wrapper' added 'programs run by the sourcing'
for shell in $shells; do
    command -v "$shell" >/dev/null 2>&1 || continue
    case $shell in
        fish) flags=--no-config source_line="source $share/tl.fish" ;;
        tcsh) flags=-f source_line="source $share/tl.tcsh" ;;
        elvish) flags=-norc source_line="use tl" ;;
        xonsh) flags=--no-rc source_line="source $share/tl.xsh" ;;
        zsh) flags=-f source_line=". $share/tl.sh" ;;
        *) flags= source_line=". $share/tl.sh" ;;
    esac
    set -- env -i HOME="$work/home" PATH=/usr/bin:/bin XDG_DATA_DIRS="$work/prefix/share" \
        XDG_CONFIG_HOME="$work/home" XDG_DATA_HOME="$work/home" "$shell" $flags -c
    if command -v hyperfine >/dev/null 2>&1; then
        hyperfine -N --warmup 5 --runs 100 --export-json "$work/start.json" "$* true" "$* '$source_line'" \
            >/dev/null 2>&1
        times=$(awk -F: '/"mean"/ { gsub(/[ ,]/, "", $2); printf "%s ", $2 * 1000 }' "$work/start.json")
        bare=${times%% *} sourced=${times#* }
        sourced=${sourced%% *}
    else
        start=$(date +%s%N); i=0; while [ $i -lt 50 ]; do "$@" true; i=$((i + 1)); done
        bare=$(awk -v t="$(($(date +%s%N) - start))" 'BEGIN { print t / 50 / 1e6 }')
        start=$(date +%s%N); i=0; while [ $i -lt 50 ]; do "$@" "$source_line"; i=$((i + 1)); done
        sourced=$(awk -v t="$(($(date +%s%N) - start))" 'BEGIN { print t / 50 / 1e6 }')
    fi
    started=
    if command -v strace >/dev/null 2>&1; then
        strace -f -q -e trace=execve -o "$work/trace" "$@" "$source_line" >/dev/null 2>&1 || true
        started=$(grep -v 'ENOENT\|resumed' "$work/trace" | grep -c 'execve(' || true)
        started="$((started - 2)) (beside env and the shell)"
    fi
    printf '%-7s %9.3f %13.3f %7.3f %s\n' "$shell" "$bare" "$sourced" "$(awk -v a="$sourced" -v b="$bare" 'BEGIN { print a - b }')" \
        "$started"
done

# xonsh's own start varies by more than its wrapper costs it, so there the
# source is also timed inside the shell, in ten starts: a file holding only
# pass first (xonsh's own first source is not counted), then that file
# again and the wrapper, each once. Medians in ms.
if printf '%s\n' $shells | grep -qx xonsh && command -v xonsh >/dev/null 2>&1; then
    echo pass >"$work/pass.xsh"
    i=0
    while [ $i -lt 10 ]; do
        env -i HOME="$work/home" PATH=/usr/bin:/bin xonsh --no-rc -c "import time
source $work/pass.xsh
start = time.perf_counter()
source $work/pass.xsh
middle = time.perf_counter()
source $share/tl.xsh
print((middle - start) * 1000, (time.perf_counter() - middle) * 1000)" 2>/dev/null | tail -n 1
        i=$((i + 1))
    done >"$work/xonsh-source"
    sort -n -k1,1 "$work/xonsh-source" | awk '{ empty[NR] = $1 } END { printf "\nxonsh, timed inside: source of a file holding pass %.2f ms, ", (empty[5] + empty[6]) / 2 }'
    sort -n -k2,2 "$work/xonsh-source" | awk '{ wrapper[NR] = $2 } END { printf "of the wrapper %.2f ms (medians of 10 starts)\n", (wrapper[5] + wrapper[6]) / 2 }'
fi
