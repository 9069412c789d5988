#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
# The Python package's loading from an unpacked Windows ZIP, checked without a Windows Python: the package's
# own search (zavutil._native.candidates for win32, run by this machine's Python) picks the DLL in the ZIP's
# layout, and ctypes_load.c, built for the MSVC ABI as embedded Pythons are, loads it there as ctypes does
# (the full path, and the bare name after os.add_dll_directory), finds every C function the package
# declares and calls a few. Its checks fail on a DLL that is not found, a name not exported or a call that
# fails.
# Usage: check_python_loading.sh ARCH PACKAGE PYTHON LIBDIR   (PACKAGE the unpacked ZIP's folder; LIBDIR the
# native build's library directory, which the package loads when imported here)
set -euo pipefail
arch=$1 package=$2 python=$3 libdir=$4
here=$(cd "$(dirname "$0")" && pwd)
repo=$here/../..
program=$package/ctypes_load.exe # outside bin/, so that the program's own directory does not hold the DLL
"$here/build.sh" "$arch" "$package" "$program" "$here/ctypes_load.c"
if x86_64-w64-mingw32-objdump -p "$program" | grep -qi 'DLL Name: \(lib\|ZAVUtilLib\)'; then
    echo "ctypes_load.exe imports the library or a mingw runtime DLL" >&2
    exit 1
fi
names=$(grep -o '_declare("[a-z_0-9]*"' "$repo/python/zavutil/_native.py" | cut -d'"' -f2)
place=$(cd / && PYTHONPATH="$repo/python" ZAVUTIL_LIBRARY_DIR="$libdir" "$python" -c '
import os, sys
from zavutil import _native
found = [p for p in _native.candidates("win32", sys.argv[1], {}) if os.path.dirname(p) and os.path.isfile(p)]
print(found[0] if found else "")' "$package/python/zavutil")
[[ $place == "$package/bin/ZAVUtilLib.dll" ]] || { echo "the package looks for the DLL at '$place'" >&2; exit 1; }
cd "$package"
check() {
    local out
    out=$(wine "$program" "$@" $names | tr -d '\r')
    echo "$out"
    grep -qx "exports $(echo $names | wc -w) found" <<<"$out"
    grep -qx 'timecode 00:10:00;00 = frame 17982' <<<"$out"
    grep -qx 'url file:///C%3A/media/clip%2001.mxf' <<<"$out"
}
check path "$(winepath -w "$place")"
check dir "$(winepath -w "$package/bin")"
# Without the directory added, the bare name is not found: the check above saw os.add_dll_directory work.
if wine "$program" dir "$(winepath -w "$package/python")" zav_version >/dev/null 2>&1; then
    echo "the DLL was found without its directory" >&2
    exit 1
fi
