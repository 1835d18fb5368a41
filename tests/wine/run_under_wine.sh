#!/bin/sh
# Runs a Windows program of the build under wine, in the wine prefix given,
# with wine's own messages off, and returns its exit code.
#   run_under_wine.sh --prepare PREFIX            makes the prefix (slow, once)
#                                                 and starts its wine server
#   run_under_wine.sh --stop PREFIX               stops that server
#   run_under_wine.sh [--console] [--skip-reason REASON] PREFIX PROGRAM [ARGUMENT...]
# --console runs the program in a terminal of its own (a pseudo-terminal of
# script(1), 80 x 25), where wine gives it a console; its standard output and
# error are shown after it ends. A REASON that is not empty (no Windows
# build) skips the test, as does the lack of wine: exit code 77, with the
# reason on standard output.
set -u
skip() {
  echo "skipped: $1"
  exit 77
}
console=no
prepare=no
stop=no
while [ $# -gt 0 ]; do
  case "$1" in
    --console) console=yes; shift ;;
    --prepare) prepare=yes; shift ;;
    --stop) stop=yes; shift ;;
    --skip-reason) [ -z "$2" ] || skip "$2"; shift 2 ;;
    *) break ;;
  esac
done
command -v wine >/dev/null 2>&1 || skip "wine is not installed"
WINEPREFIX=$1
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
shift
if [ "$prepare" = yes ]; then
  # Made once; a later run of the tests finds it made.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot --init || exit $?
    # Until the server has written the new prefix out and ended.
    wineserver -w
  fi
  # One wine server for all the tests, kept while they run: by itself it
  # ends 3 s after its last program, and a program that starts while it
  # ends can fail to start at all. This one stays 60 s after its last
  # program, unless --stop ends it sooner.
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  exec wineserver -p60 </dev/null >/dev/null 2>&1
fi
if [ "$stop" = yes ]; then
  wineserver -k 2>/dev/null
  exit 0
fi
if [ "$console" = no ]; then
  exec wine "$@"
fi
command -v script >/dev/null 2>&1 || skip "script (util-linux), which gives the program a terminal, is not installed"
work=$(mktemp -d) || exit 2
keeper=
trap 'if [ -n "$keeper" ]; then kill "$keeper" 2>/dev/null; fi; rm -rf "$work"' EXIT
# The terminal's input stays open and silent: at the end of its input,
# script would hand the program an end of file, which wine's console reads
# as a key.
mkfifo "$work/input" || exit 2
sleep 100000 >"$work/input" &
keeper=$!
command="stty rows 25 cols 80; exec wine"
for word in "$@"; do
  command="$command '$(printf '%s' "$word" | sed "s/'/'\\\\''/g")'"
done
TERM=xterm script -qec "$command >'$work/output' 2>&1" /dev/null <"$work/input" >/dev/null
code=$?
cat "$work/output"
exit $code
