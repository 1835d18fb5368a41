#!/bin/sh
# Brings in the shells that the wrapper tests would otherwise skip (zsh,
# ksh, fish), through apt-get when this runs as root on a Debian-like system.
# Never fails: a shell that cannot be had only skips its test. Set
# TRELVANE_TEST_NO_APT=1 to leave the system alone.

missing=
for shell in zsh ksh fish; do
    command -v "$shell" >/dev/null 2>&1 || missing="$missing $shell"
done
if [ -z "$missing" ]; then
    echo "zsh, ksh and fish are installed"
    exit 0
fi
if [ -n "${TRELVANE_TEST_NO_APT-}" ] || [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "not installing$missing: needs root and apt-get (and TRELVANE_TEST_NO_APT unset); their tests skip"
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
# shellcheck disable=SC2086
if ! apt-get install -y -q --no-install-recommends $missing >/dev/null 2>&1; then
    apt-get update -q >/dev/null 2>&1
    # shellcheck disable=SC2086
    apt-get install -y -q --no-install-recommends $missing >/dev/null 2>&1 ||
        echo "apt-get could not install$missing; their tests skip"
fi
for shell in $missing; do
    command -v "$shell" >/dev/null 2>&1 && echo "installed $shell"
done
exit 0
