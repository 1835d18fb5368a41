#!/bin/sh
# The tests never touch the home folder of whoever runs them: they run with
# HOME and the XDG folders in the build folder. This pair of tests makes sure.
#   home_guard.sh --before MARK TEST_HOME   marks the start of the run and
#                                           makes the tests' home folders
#   home_guard.sh --after MARK BUILD_DIR    fails, naming them, when files in
#                                           $HOME changed since the mark
# The build folder is not looked at (it may lie inside $HOME), nor other
# file systems. A home folder that is unset, "/" or missing skips the check
# (exit code 77).
set -u
case ${1-} in
    --before)
        mark=$2 test_home=$3
        mkdir -p "$test_home/.config" "$test_home/.local/share" "$test_home/.local/state" "$test_home/.cache" || exit 1
        mkdir -p "$test_home/runtime" && chmod 700 "$test_home/runtime" || exit 1
        : >"$mark" || exit 1
        ;;
    --after)
        mark=$2 build=$3
        case ${HOME-} in
            '' | /) echo "skipped: HOME is ${HOME:-unset}, no home folder to look at"; exit 77 ;;
        esac
        [ -d "$HOME" ] || { echo "skipped: the home folder $HOME is not there"; exit 77; }
        [ -f "$mark" ] || { echo "the mark of the start, $mark, is missing"; exit 1; }
        changed=$(find "$HOME" -xdev -path "$build" -prune -o \( -newer "$mark" -o -cnewer "$mark" \) -print \
            2>/dev/null | head -n 20)
        if [ -n "$changed" ]; then
            echo "the test run changed the home folder $HOME (up to 20 names):"
            printf '%s\n' "$changed"
            exit 1
        fi
        ;;
    *)
        echo "usage: home_guard.sh --before MARK TEST_HOME | --after MARK BUILD_DIR" >&2
        exit 2
        ;;
esac
