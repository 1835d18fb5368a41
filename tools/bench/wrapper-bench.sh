#!/bin/sh
# The cost of the shell wrapper: `tl /A DIR` through the installed wrapper in
# bash and dash, with a PATH of 1 KiB, 32 KiB and 128 KiB, beside the two
# reference runs made in the same shell with the same PATH: the plain
# assignment `PATH=$PATH:DIR` and the program alone (`tl /A DIR` with the
# PATH in DOS form, no wrapper). Each is run RUNS times in a loop inside one
# shell, so that starting the shell is not measured. Prints the time of one
# call and the ratios: the wrapper to each reference, and each run at 32 and
# 128 KiB to the same run at 1 KiB (linear work gives about 32 and 128 for
# the PATH's own share; a quadratic one, thousands).
#
# usage: tools/bench/wrapper-bench.sh [BUILD_DIR] [RUNS]
#        (defaults: build, 30)
#
# Installs BUILD_DIR into a folder of the benchmark's own and sources the
# installed tl.sh. The PATHs are made of existing directories, so that the
# wrapper warns of none. One environment string holds at most 128 KiB on
# Linux, "PATH=" and DIR included, so the largest PATH stops 256 bytes short
# of it. Needs GNU date (nanoseconds), bash and dash.
#
# Then the cost of %NAME% in the batch file, in each POSIX shell that is
# installed: a run whose batch file holds the stored path "%PATH%;DIR",
# which the wrapper turns into the 32 KiB PATH and DIR, beside the same run
# with the text already written out; the ratio should stay under 2. Both
# runs use a stand-in program that writes the batch file and ends, so that
# the wrapper's own work is what differs.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-30}
for tool in bash dash cmake; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "wrapper-bench: $tool is needed" >&2
        exit 2
    fi
done
if [ ! -x "$build/tl" ]; then
    echo "wrapper-bench: no program in $build; build it first (the README's first set-up command)" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tl-wrapper-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
wrapper=$work/prefix/share/trelvane/tl.sh
program=$work/prefix/bin/tl
mkdir -m 700 "$work/runtime"
mkdir "$work/drive" "$work/dirs" "$work/dirs/new"

# The stand-in program: writes the text it is given as the batch file.
printf '#!/bin/sh\nprintf %%s "$TL_BENCH_TEXT" >"$TRELVANE_BATCH"\n' >"$work/standin"
chmod +x "$work/standin"
quoted_program="'$program'"
quoted_standin="'$work/standin'"
awk -v from="$quoted_program" -v to="$quoted_standin" '{
    while ((i = index($0, from)) > 0) $0 = substr($0, 1, i - 1) to substr($0, i + length(from))
    print }' "$wrapper" >"$work/standin-tl.sh"

# PATHs of existing directories, about SIZE bytes each, and their DOS form.
for size in 1024 32768 $((131072 - 256)); do
    awk -v size="$size" -v base="$work/dirs" 'BEGIN {
        for (i = 0; length_so_far + length(base) + 8 < size; i++) {
            entry = sprintf("%s/d%05d", base, i)
            length_so_far += length(entry) + 1
            print entry
        }
    }' >"$work/names"
    xargs mkdir -p <"$work/names"
    paste -s -d: "$work/names" | tr -d '\n' >"$work/path-$size"
    tr ':' ';' <"$work/path-$size" >"$work/dos-$size"
done

# measure SHELL SIZE KIND: nanoseconds for RUNS calls of KIND (wrapper,
# assignment, program) in one SHELL with the PATH of SIZE bytes.
measure() {
    case $3 in
        wrapper) call='tl /A "$dir" >/dev/null 2>&1' ;;
        assignment) call='PATH=$PATH:$dir' ;;
        program) call='PATH=$dos TRELVANE_BATCH=$runtime/program.bat "$program" /A "$dir" >/dev/null 2>&1' ;;
        substituted) call='TL_BENCH_TEXT=$stored tl >/dev/null 2>&1' ;;
        expanded) call='TL_BENCH_TEXT="@PATH=$dos;$dir" tl >/dev/null 2>&1' ;;
    esac
    wrapper_file=$wrapper
    case $3 in substituted | expanded) wrapper_file=$work/standin-tl.sh ;; esac
    env -i HOME="$work" TRELVANE_DRIVE="$work/drive" XDG_RUNTIME_DIR="$work/runtime" PATH=/usr/bin:/bin \
        "$1" -c '
        . "$1"; long_path=$(cat "$2"); dos=$(cat "$3"); dir=$4; runtime=$5; program=$6; runs=$7
        stored=$(printf "@PATH=%-70s" "%PATH%;$dir")
        start=$(date +%s%N); i=0
        while [ "$i" -lt "$runs" ]; do
            PATH=$long_path
            '"$call"'
            i=$((i + 1))
        done
        PATH=/usr/bin:/bin
        echo $(( $(date +%s%N) - start ))' \
        "$1" "$wrapper_file" "$work/path-$2" "$work/dos-$2" "$work/dirs/new" "$work/runtime" "$program" "$runs"
}

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# per_call NS: the time of one call in milliseconds.
per_call() { awk -v t="$1" -v n="$runs" 'BEGIN { printf "%.3f", t / n / 1e6 }'; }

echo "$runs calls each; times are of one call in ms"
printf '%-5s %7s %10s %10s %12s %14s %15s %11s %11s\n' shell PATH wrapper program assignment \
    wrapper/program wrapper/assign. 'wrapper/1K' 'program/1K'
for shell in bash dash; do
    for size in 1024 32768 $((131072 - 256)); do
        wrapper_time=$(measure "$shell" "$size" wrapper)
        program_time=$(measure "$shell" "$size" program)
        assignment_time=$(measure "$shell" "$size" assignment)
        if [ "$size" = 1024 ]; then
            wrapper_small=$wrapper_time
            program_small=$program_time
        fi
        printf '%-5s %6sK %10s %10s %12s %14s %15s %11s %11s\n' "$shell" $((size / 1024)) \
            "$(per_call "$wrapper_time")" "$(per_call "$program_time")" "$(per_call "$assignment_time")" \
            "$(ratio "$wrapper_time" "$program_time")" "$(ratio "$wrapper_time" "$assignment_time")" \
            "$(ratio "$wrapper_time" "$wrapper_small")" "$(ratio "$program_time" "$program_small")"
    done
done

echo
echo "%PATH% in a stored path, PATH of 32K; times of one call in ms"
printf '%-5s %12s %12s %22s\n' shell substituted expanded substituted/expanded
for shell in bash dash zsh ksh; do
    command -v "$shell" >/dev/null 2>&1 || continue
    substituted_time=$(measure "$shell" 32768 substituted)
    expanded_time=$(measure "$shell" 32768 expanded)
    printf '%-5s %12s %12s %22s\n' "$shell" "$(per_call "$substituted_time")" "$(per_call "$expanded_time")" \
        "$(ratio "$substituted_time" "$expanded_time")"
done
