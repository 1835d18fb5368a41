#!/bin/sh
# Builds the fuzz target for the command processor's work under a wrapper
# with clang in a build directory of its own and runs it for a bounded time:
# command_processor_fuzz (an arbitrary undo state, shell PATH, variable and
# DOS text through the substitution, the refusals, the form change and undo).
#
#   tools/fuzz/run-handoff-fuzz.sh [SECONDS]      (default 60)
#
# TRELVANE_FUZZ_BUILD names the build directory (default build-fuzz). A
# failing input is left in $TRELVANE_FUZZ_BUILD/command_processor_fuzz-artifacts.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TRELVANE_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
target=command_processor_fuzz

CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DTRELVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target "$target" >/dev/null

corpus=$build/$target-corpus
artifacts=$build/$target-artifacts
mkdir -p "$corpus" "$artifacts"
"$build/tools/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"
