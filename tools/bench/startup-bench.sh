#!/bin/sh
# Start-up of the program: `tl /S`, the writing commands `tl /A DIR`,
# `tl /D DIR` and a new path, and `tl '/?'` side by side with
# `printenv PATH` and /bin/true in hyperfine, each started without a shell
# and without a controlling terminal (as from a pipeline), and each as a
# shell wrapper starts it: with the hand-off (TRELVANE_BATCH, TRELVANE_UNDO
# and TRELVANE_SET). HANDOFF=descriptor (the default) hands the write end
# of a pipe as /dev/fd/3, as the sh and fish wrappers do; HANDOFF=file a
# file that hyperfine makes afresh before every run, since every run
# removes its name, as the tcsh, elvish and xonsh wrappers do. Prints each
# command's mean and median and their ratios to printenv PATH, the
# reference run beside them.
#
# usage: [ROUNDS=7] [HANDOFF=descriptor|file] tools/bench/startup-bench.sh [PROGRAM]
#        (default: build/tl)
#
# Needs hyperfine and setsid (Debian: hyperfine, util-linux). The hand-off
# file lives in a folder of the benchmark's own under $XDG_RUNTIME_DIR,
# else under ${TMPDIR:-/tmp}; the file system's cost is part of the
# figures, so the folder and its file system are printed with them.
# The pipe of the descriptor form is drained by cat as the runs go.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
program=${1:-$root/build/tl}
for tool in hyperfine setsid; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "startup-bench: $tool is needed (Debian package: $([ "$tool" = setsid ] && echo util-linux || echo "$tool"))" >&2
        exit 2
    fi
done
if [ ! -x "$program" ]; then
    echo "startup-bench: no program at $program; build it first (the README's first set-up command)" >&2
    exit 2
fi
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

work=$(mktemp -d "${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/tl-startup-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TRELVANE_DRIVE="$work"
chmod 700 "$work"
handoff=${HANDOFF:-descriptor}
case $handoff in
    descriptor) export TRELVANE_BATCH=/dev/fd/3 ;;
    file) export TRELVANE_BATCH="$work/handoff.1" ;;
    *) echo "startup-bench: HANDOFF is descriptor or file" >&2; exit 2 ;;
esac
export TRELVANE_UNDO= TRELVANE_SET=
# The folder appended is there, so that no run warns of it.
mkdir "$work/bin"
# A PATH of ordinary length, the same for every command.
export PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:$HOME/.local/bin"

# The machine's own noise (another process, the disk's journal) comes and
# goes over seconds, longer than one command's runs last. So the commands are
# measured in ROUNDS rounds, each in another order, and each round's ratio is
# taken to the printenv of the same round; the figures are the medians over
# the rounds, with the lowest and highest ratio beside them.
# tl /S and tl /? end with exit code 1 by design, hence --ignore-failure.
rounds=${ROUNDS:-7}
set -- 'printenv PATH' /bin/true "$program /S" "$program /A $work/bin" "$program /D /usr/sbin" \
    "$program $work/bin;/usr/bin;/bin" "$program /?"
round=1
while [ "$round" -le "$rounds" ]; do
    if [ "$handoff" = file ]; then
        setsid -w hyperfine --shell=none --ignore-failure --warmup 20 --runs 150 --style none \
            --prepare "touch $TRELVANE_BATCH" \
            --export-json "$work/round-$round.json" "$@" >&2
    else
        { setsid -w hyperfine --shell=none --ignore-failure --warmup 20 --runs 150 --style none \
            --export-json "$work/round-$round.json" "$@" 3>&1 >&2; } | cat >/dev/null
    fi
    first=$1
    shift
    set -- "$@" "$first"
    round=$((round + 1))
done

echo
if [ "$handoff" = file ]; then
    echo "the hand-off in $work ($(stat -f -c %T "$work" 2>/dev/null || echo 'file system unknown'))"
else
    echo "the hand-off on a pipe, /dev/fd/3"
fi
echo "$rounds rounds of 150 runs each; medians over the rounds"
# hyperfine writes one "command" and then its "mean" and "median" per result.
awk '
    FNR == 1 { ++round }
    /"command":/ { sub(/^[^:]*: *"/, ""); sub(/",? *$/, ""); command = $0
                   if (!(command in known)) { known[command] = 1; order[++n] = command } }
    /"mean":/    { sub(/^[^:]*: */, ""); sub(/,$/, ""); mean[command, round] = $0 }
    /"median":/  { sub(/^[^:]*: */, ""); sub(/,$/, ""); median[command, round] = $0 }
    function middle(values, count,    i, j, t) {
        for (i = 2; i <= count; i++)
            for (j = i; j > 1 && values[j - 1] > values[j]; j--) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
        return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
    }
    END {
        reference = order[1]
        printf "%-44s %9s %9s %12s %12s %14s\n", "command", "mean ms", "median ms", "mean/printenv", "median/printenv", "lowest-highest"
        for (i = 1; i <= n; i++) {
            c = order[i]
            for (r = 1; r <= round; r++) {
                m[r] = mean[c, r]; d[r] = median[c, r]
                rm[r] = mean[c, r] / mean[reference, r]; rd[r] = median[c, r] / median[reference, r]
                low = (r == 1 || rd[r] < low) ? rd[r] : low
                high = (r == 1 || rd[r] > high) ? rd[r] : high
            }
            printf "%-44s %9.3f %9.3f %12.2f %12.2f %7.2f-%.2f\n", c, middle(m, round) * 1000, middle(d, round) * 1000,
                   middle(rm, round), middle(rd, round), low, high
        }
    }' "$work"/round-*.json
