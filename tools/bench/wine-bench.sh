#!/bin/sh
# The Windows build under wine, 20 calls in one cmd: `call tl.cmd /A C:\X`
# beside `trelvane.exe /A C:\X` alone and a plain `set "PATH=..."` (the
# reference), each 20 times in one batch file run by `wine cmd /c`, in one
# hyperfine run without a console. Prints each command's mean and median,
# their ratios to the reference, and the cost of one call net of wine's and
# cmd's start (the batch file's time less the reference's, over 20), with
# tl.cmd's net cost over the program's. Then, under strace, which Windows
# programs one `tl.cmd /A C:\X` starts besides cmd (wine's own services
# left out): trelvane.exe alone, where the new PATH holds no "%".
#
# usage: tools/bench/wine-bench.sh [BUILD]   (default: build/windows)
#
# Needs hyperfine, strace and wine, and a wine prefix: WINEPREFIX, else the
# test suite's build/wine-prefix. do.bat and tl.cmd's folders go into a
# folder of the benchmark's own.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/windows}
for tool in hyperfine strace wine; do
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
windows() { printf 'Z:%s' "$(echo "$1" | tr / '\\')"; }
drive=$(windows "$work")
program=$(windows "$build/trelvane.exe")
tl_cmd=$(windows "$build/tl.cmd")

# One batch file for each: the settings, then the same command 20 times.
calls() {
    printf '@echo off\r\nset "TRELVANE_DRIVE=%s"\r\nset "TEMP=%s"\r\nset "PATH=C:\\OLD"\r\n' "$drive" "$drive"
    i=0
    while [ "$i" -lt "${2:-20}" ]; do
        printf '%s\r\n' "$1"
        i=$((i + 1))
    done
}
calls 'set "PATH=%PATH%;C:\X"' >"$work/set.cmd"
calls "\"$program\" /A C:\\X >nul" >"$work/program.cmd"
calls "call \"$tl_cmd\" /A C:\\X 2>nul" >"$work/tl.cmd"
calls "call \"$tl_cmd\" /A C:\\X 2>nul" 1 >"$work/one.cmd"

# One wine server for the whole run, as the tests keep it: left to itself
# it ends 3 s after the last program, and a run would now and then start
# it anew. It ends by itself 30 s after the benchmark's last program.
wineserver -p30 2>/dev/null || true

# (hyperfine splits its commands as a shell would: the names go in quotes.)
hyperfine --shell=none --warmup 3 --min-runs 10 --style basic --export-json "$work/results.json" \
    "wine cmd /c '$(windows "$work/set.cmd")'" "wine cmd /c '$(windows "$work/program.cmd")'" \
    "wine cmd /c '$(windows "$work/tl.cmd")'" >&2

echo
# hyperfine writes one "command" and then its "mean" and "median" per result.
awk '
    /"command":/ { ++n }
    /"mean":/    { sub(/^[^:]*: */, ""); sub(/,$/, ""); mean[n] = $0 }
    /"median":/  { sub(/^[^:]*: */, ""); sub(/,$/, ""); median[n] = $0 }
    END {
        printf "%-14s %9s %9s %10s %10s %14s\n", "20 calls of", "mean ms", "median ms", "mean/ref", "median/ref", "net ms a call"
        name[1] = "set PATH"; name[2] = "trelvane.exe"; name[3] = "tl.cmd"
        for (i = 1; i <= n; i++)
            printf "%-14s %9.1f %9.1f %10.2f %10.2f %14.1f\n", name[i], mean[i] * 1000, median[i] * 1000,
                   mean[i] / mean[1], median[i] / median[1], (mean[i] - mean[1]) * 1000 / 20
        printf "\ntl.cmd over trelvane.exe alone: %.2f (all of it), %.2f (a call, net of the start)\n",
               mean[3] / mean[2], (mean[3] - mean[1]) / (mean[2] - mean[1])
    }' "$work/results.json"

# The Windows programs that one call starts: wine starts each through
# wine64 with the program's name.
strace -f -qq -s 1024 -e trace=execve -o "$work/trace" wine cmd /c "$(windows "$work/one.cmd")" >/dev/null 2>&1 || true
echo
echo "Windows programs started by one call of tl.cmd /A C:\\X (cmd aside):"
sed -n 's/.*execve("[^"]*wine64", \["[^"]*", "\([^"]*\)".*/\1/p' "$work/trace" |
    grep -v -i -e 'cmd\.exe' -e '^cmd$' -e wineboot -e services -e explorer -e winedevice -e plugplay -e svchost \
        -e rpcss -e winemenubuilder -e conhost | sed 's/.*\\//' | sort | uniq -c
