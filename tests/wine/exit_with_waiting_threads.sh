#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds exit_with_waiting_threads.c for 32-bit Windows and runs it RUNS times (default 3000), 8 at once,
# under wine; prints how many runs ended with each exit status. 139 is wine's own process killed by SIGSEGV.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
i686-w64-mingw32-gcc -O1 "$here/exit_with_waiting_threads.c" -o "$work/exit.exe"
cd "$work"
seq "${RUNS:-3000}" | xargs -P8 -I{} sh -c 'WINEDEBUG=-all wine ./exit.exe >/dev/null 2>&1; echo $?' 2>/dev/null |
    sort | uniq -c
