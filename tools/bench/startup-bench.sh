#!/bin/sh
# Start-up of the program: `tl /S`, `tl /A DIR` and `tl '/?'` side by side
# with `printenv PATH` and /bin/true in one hyperfine run, each started
# without a shell and without a controlling terminal (as from a pipeline or
# a wrapper's command substitution). Prints each command's mean and median
# and their ratios to printenv PATH, the reference run beside them.
#
# usage: tools/bench/startup-bench.sh [PROGRAM]   (default: build/tl)
#
# Needs hyperfine and setsid (Debian: hyperfine, util-linux). Every run of
# tl writes do.bat (and tl /A twice), into a folder of the benchmark's own
# under $XDG_RUNTIME_DIR, where the shell wrapper keeps its batch file, else
# under ${TMPDIR:-/tmp}. The file system's cost of that is part of the
# figures, so the folder and its file system are printed with them.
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
# A PATH of ordinary length, the same for every command.
export PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:$HOME/.local/bin"

# tl /S and tl /? end with exit code 1 by design, hence --ignore-failure.
setsid -w hyperfine --shell=none --ignore-failure --warmup 50 --min-runs 500 --style basic \
    --export-json "$work/results.json" \
    'printenv PATH' /bin/true "$program /S" "$program /A /opt/bench/bin" "$program /?" >&2

echo
echo "do.bat in $work ($(stat -f -c %T "$work" 2>/dev/null || echo 'file system unknown'))"
# hyperfine writes one "command" and then its "mean" and "median" per result.
awk '
    /"command":/ { sub(/^[^:]*: *"/, ""); sub(/",? *$/, ""); command[++n] = $0 }
    /"mean":/    { sub(/^[^:]*: */, ""); sub(/,$/, ""); mean[n] = $0 }
    /"median":/  { sub(/^[^:]*: */, ""); sub(/,$/, ""); median[n] = $0 }
    END {
        printf "%-44s %9s %9s %12s %12s\n", "command", "mean ms", "median ms", "mean/printenv", "median/printenv"
        for (i = 1; i <= n; i++)
            printf "%-44s %9.3f %9.3f %12.2f %12.2f\n", command[i], mean[i] * 1000, median[i] * 1000,
                   mean[i] / mean[1], median[i] / median[1]
    }' "$work/results.json"
