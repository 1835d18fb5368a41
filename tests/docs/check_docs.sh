#!/bin/sh
# The project's Markdown documents: no section heading appears twice (in one
# file or across them), and every relative link leads somewhere: the file or
# folder exists, and an #anchor names a heading of the file it points into.
# Anchors are made as GitHub makes them: lower case, punctuation dropped,
# blanks as hyphens.
#
# usage: tests/docs/check_docs.sh [PROJECT_DIR]
set -eu

root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"
set -- README.md
for file in docs/*.md; do
    [ -f "$file" ] && set -- "$@" "$file"
done

awk '
function slug(text) {
    text = tolower(text)
    gsub(/[^a-z0-9 _-]/, "", text)
    gsub(/ /, "-", text)
    return text
}
function directory(path) {
    if (path !~ /\//) return ""
    sub(/\/[^\/]*$/, "", path)
    return path "/"
}
function exists(path,    quoted) {
    quoted = path
    gsub(/'\''/, "'\''\\'\'''\''", quoted)
    return system("test -e '\''" quoted "'\''") == 0
}
function fail(message) {
    print "check_docs: " message > "/dev/stderr"
    failed = 1
}
FNR == 1 { fenced = 0 }
/^ *(```|~~~)/ { fenced = !fenced; next }
fenced { next }
/^#+ / {
    text = $0
    sub(/^#+ +/, "", text)
    sub(/ +#* *$/, "", text)
    key = tolower(text)
    if (key in heading_at) fail("the heading \"" text "\" appears twice: " heading_at[key] " and " FILENAME ":" FNR)
    else heading_at[key] = FILENAME ":" FNR
    anchor[FILENAME "#" slug(text)] = 1
    next
}
{
    line = $0
    gsub(/`[^`]*`/, "", line)
    while (match(line, /\]\([^)]*\)/)) {
        target = substr(line, RSTART + 2, RLENGTH - 3)
        line = substr(line, RSTART + RLENGTH)
        sub(/ +".*"$/, "", target)
        if (target ~ /^[a-z]+:/ || target == "") continue
        links[++count] = target
        link_from[count] = FILENAME
        link_at[count] = FILENAME ":" FNR
    }
}
END {
    for (i = 1; i <= count; ++i) {
        target = links[i]
        file = target
        part = ""
        if (index(target, "#")) {
            file = substr(target, 1, index(target, "#") - 1)
            part = substr(target, index(target, "#") + 1)
        }
        if (file == "") path = link_from[i]
        else {
            path = directory(link_from[i]) file
            while (path ~ /[^\/.]+\/\.\.\//) sub(/[^\/.]+\/\.\.\//, "", path)
            if (!exists(path)) { fail(link_at[i] ": the link " target " leads to no file"); continue }
        }
        if (part != "" && !((path "#" part) in anchor))
            fail(link_at[i] ": the link " target " names no heading of " path)
    }
    exit failed
}' "$@"
