#!/bin/sh
# check_docs.sh on a small project of its own: it finds a heading given
# twice, a link to no file and a link to no heading, and nothing else (not
# the comments in a fenced block, not the links that work).
#
# usage: tests/docs/check_docs_faults.sh WORK_DIR
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$1
rm -rf "$work"
mkdir -p "$work/docs"
cat > "$work/README.md" <<'MD'
# Example

See [the guide](docs/guide.md#first-steps), [the other](docs/other.md),
[below](#set-up-on-a-fresh-machine), [away](https://example.org/x#y) and
`[code](nowhere.md)`.

## Set-up on a fresh machine

```sh
# ~/.bashrc: not a heading
```

## Set-up on a fresh machine
MD
cat > "$work/docs/guide.md" <<'MD'
# Guide

## First steps

Back to [the README](../README.md#example), [nowhere](#last-steps).
MD
if errors=$(sh "$here/check_docs.sh" "$work" 2>&1); then
    echo "check_docs passed a project with three faults" >&2
    exit 1
fi
expected='check_docs: the heading "Set-up on a fresh machine" appears twice: README.md:7 and README.md:13
check_docs: README.md:3: the link docs/other.md leads to no file
check_docs: docs/guide.md:5: the link #last-steps names no heading of docs/guide.md'
if [ "$errors" != "$expected" ]; then
    printf 'check_docs said:\n%s\nexpected:\n%s\n' "$errors" "$expected" >&2
    exit 1
fi
