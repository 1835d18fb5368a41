#!/bin/sh
# The Windows build under wine: trelvane.exe /S and /A DIR, and tl.cmd /A DIR,
# and trelvane-expand.exe, which tl.cmd adds when the new PATH holds a "%",
# beside the reference, a plain PATH assignment in cmd (cmd /c set
# PATH=...), and cmd doing nothing, in one hyperfine run without a console.
# Prints each command's mean and median and their ratios to the reference.
# Wine's own start is part of every figure.
#
# usage: tools/bench/wine-bench.sh [BUILD]   (default: build/windows)
#
# Needs hyperfine and wine, and a wine prefix: WINEPREFIX, else the test
# suite's build/wine-prefix. do.bat and tl.cmd's batch files go into a
# folder of the benchmark's own.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/windows}
for tool in hyperfine wine; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "wine-bench: $tool is needed (Debian package: $tool)" >&2
        exit 2
    fi
done
if [ ! -f "$build/trelvane.exe" ] || [ ! -f "$build/tl.cmd" ]; then
    echo "wine-bench: no trelvane.exe and tl.cmd in $build; build them first (the README's Windows build command)" >&2
    exit 2
fi
build=$(cd "$build" && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build/wine-prefix}" WINEDEBUG=-all

work=$(mktemp -d "${TMPDIR:-/tmp}/tl-wine-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
drive="Z:$(echo "$work" | tr / '\\')"
export TRELVANE_DRIVE="$drive" TEMP="$drive" TMP="$drive"
tl="Z:$(echo "$build/trelvane.exe" | tr / '\\')"
tl_cmd="Z:$(echo "$build/tl.cmd" | tr / '\\')"
# trelvane-expand.exe, which tl.cmd runs after the program when the new
# PATH holds a "%", on a batch file put back before each run.
expand="Z:$(echo "$build/trelvane-expand.exe" | tr / '\\')"
printf '@PATH=C:\\X;%%PATH%%;%%UNSET%%\r\n' >"$work/variable.bat"

hyperfine --shell=none --ignore-failure --warmup 5 --min-runs 30 --style basic --export-json "$work/results.json" \
    --prepare "cp $work/variable.bat $work/do.bat" \
    'wine cmd /c set PATH=%PATH%;C:\X' 'wine cmd /c exit' "wine $tl /S" "wine $tl /A C:\\X" \
    "wine cmd /c $tl_cmd /A C:\\X" "env TRELVANE_BATCH=$drive\\do.bat wine $expand" >&2

echo
# hyperfine writes one "command" and then its "mean" and "median" per result.
awk '
    /"command":/ { sub(/^[^:]*: *"/, ""); sub(/",? *$/, ""); gsub(/\\\\/, "\\"); command[++n] = $0 }
    /"mean":/    { sub(/^[^:]*: */, ""); sub(/,$/, ""); mean[n] = $0 }
    /"median":/  { sub(/^[^:]*: */, ""); sub(/,$/, ""); median[n] = $0 }
    END {
        printf "%-60s %9s %9s %10s %10s\n", "command", "mean ms", "median ms", "mean/ref", "median/ref"
        for (i = 1; i <= n; i++)
            printf "%-60s %9.1f %9.1f %10.2f %10.2f\n", command[i], mean[i] * 1000, median[i] * 1000,
                   mean[i] / mean[1], median[i] / median[1]
    }' "$work/results.json"
