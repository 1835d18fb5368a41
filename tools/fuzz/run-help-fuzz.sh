#!/bin/sh
# Builds the help fuzz target with clang in a build directory of its own and
# runs it for a bounded time over a corpus seeded with PATH.HLP and the
# regression cases in tests/help/fuzz_cases.
#
#   tools/fuzz/run-help-fuzz.sh [SECONDS]      (default 60)
#
# TRELVANE_FUZZ_BUILD names the build directory (default build-fuzz). A
# failing input is left in $TRELVANE_FUZZ_BUILD/help-artifacts; once the
# fault is mended, copy it into tests/help/fuzz_cases, where the test suite
# runs it on every build.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TRELVANE_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
cases=$root/tests/help/fuzz_cases

CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DTRELVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target help_fuzz help_file >/dev/null

corpus=$build/help-corpus
artifacts=$build/help-artifacts
mkdir -p "$corpus" "$artifacts"
# Seeds: the program's help window over categories 1, 2 and 3 and one
# following cross-references, each with a few keys and the mouse, in front
# of the real help file.
seed() {
  name=$1
  shift
  { printf "$@"; cat "$build/PATH.HLP"; } >"$corpus/seed-$name"
}
seed path-menu '\000\104\001\001\003\010'
seed menu-editor '\001\103\001\005\010'
seed quick-edit '\002\002\001\000'
seed references '\003\106\003\003\015\010\011\033'

# Inputs may be as long as a seed (the whole help file and its leading key
# bytes) and a little more, so that the fuzzer draws the help file whole:
# libFuzzer cuts every input, seeds included, to -max_len.
help_size=$(wc -c <"$build/PATH.HLP")
max_len=$((help_size + 1024))

"$build/tools/fuzz/help_fuzz" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/tools/fuzz/help.dict" \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$cases"
