#!/bin/sh
# Runs a Windows executable of the cross build under wine, quietly and without a display.
WINEDEBUG=${WINEDEBUG:--all}
WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY
exec wine "$@"
