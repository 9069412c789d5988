#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Runs a Windows executable of the cross build under wine, quietly and without a display.
# `--wine64` first starts a 64-bit executable with wine's 64-bit loader itself: `wine` would start the
# 32-bit loader, which hands a 64-bit program on to the 64-bit one (twice the start-up time).
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY
loader=wine
if [ "$1" = --wine64 ]; then
    shift
    for candidate in "${WINE64:-}" /usr/lib/wine/wine64 "$(command -v wine64)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            loader=$candidate
            break
        fi
    done
fi
# Listing a test program's tests has no effects, and a start of wine under load now and then fails with no
# output at all; the listing is tried up to three times, and only the output of the last try is passed on.
for argument in "$@"; do
    if [ "$argument" = --gtest_list_tests ]; then
        for try in 1 2 3; do
            if listing=$("$loader" "$@"); then
                printf '%s\n' "$listing"
                exit 0
            else
                status=$?
            fi
        done
        printf '%s\n' "$listing"
        exit "$status"
    fi
done
# A run is tried again only for wine's own failures (tests/wine/README.md): a start that fails with no output
# at all never reached the program, which always prints before its tests, and is tried up to three times;
# wine 8's 32-bit process now and then dies of SIGSEGV itself (exit status 139) as it exits after every test
# has passed (a fault of the program is a Windows exception, which wine reports and ends with a status of
# its own, 5 for an access violation), and that run is made once more.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
for try in 1 2 3; do
    "$loader" "$@" >"$output" 2>"$errors"
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$output" ] || [ -s "$errors" ]; then
        break
    fi
done
cat "$output"
cat "$errors" >&2
if [ "$status" -eq 139 ] && grep -q '^\[  PASSED  \]' "$output" && ! grep -q '^\[  FAILED  \]' "$output"; then
    echo "wine-run.sh: wine itself crashed (SIGSEGV) after the tests passed; running them once more"
    "$loader" "$@"
    exit $?
fi
exit "$status"
