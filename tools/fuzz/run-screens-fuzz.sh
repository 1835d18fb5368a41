#!/bin/sh
# Builds the fuzz targets for the screens and the terminal input with clang
# in a build directory of its own and runs each for a bounded time:
# program_fuzz (the whole program over an arbitrary PATH.CFG, PATH, memory
# and key script) and terminal_input_fuzz (arbitrary terminal bytes through
# the key decoder).
#
#   tools/fuzz/run-screens-fuzz.sh [SECONDS]      (default 60 each)
#
# TRELVANE_FUZZ_BUILD names the build directory (default build-fuzz). A
# failing input is left in $TRELVANE_FUZZ_BUILD/<target>-artifacts.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TRELVANE_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}

CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DTRELVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target program_fuzz terminal_input_fuzz >/dev/null

for target in program_fuzz terminal_input_fuzz; do
  corpus=$build/$target-corpus
  artifacts=$build/$target-artifacts
  mkdir -p "$corpus" "$artifacts"
  "$build/tools/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"
done
