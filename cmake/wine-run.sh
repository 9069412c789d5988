#!/bin/sh
# Runs a Windows executable of the cross build under wine, quietly and without a display.
# `--wine64` first starts a 64-bit executable with wine's 64-bit loader itself: `wine` would start the
# 32-bit loader, which hands a 64-bit program on to the 64-bit one (twice the start-up time).
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY
if [ "$1" = --wine64 ]; then
    shift
    for loader in "${WINE64:-}" /usr/lib/wine/wine64 "$(command -v wine64)"; do
        if [ -n "$loader" ] && [ -x "$loader" ]; then
            exec "$loader" "$@"
        fi
    done
fi
exec wine "$@"
