#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Builds a C program (examples/list_media.c unless another is given) for the MSVC ABI without mingw's
# runtime, as a Visual Studio user links it:
# clang for *-pc-windows-msvc, lld-link against the package's MSVC import library ZAVUtilLib.lib, and import
# libraries of the system DLLs it needs (msvcrt.dll, kernel32.dll) made by llvm-dlltool from small .def files.
# Usage: build.sh ARCH PACKAGE OUT.exe [SOURCE.c]   (ARCH i686 or x86_64; PACKAGE an unpacked Windows ZIP's
# folder)
set -eu
arch=$1 package=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
program=${4:-$here/../../examples/list_media.c}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case $arch in
i686) target=i686-pc-windows-msvc machine=i386
    kernel32="ExitProcess@4 LoadLibraryExW@12 AddDllDirectory@4 GetProcAddress@8 FreeLibrary@4 GetLastError@0
        GetFullPathNameW@16 MultiByteToWideChar@24" ;;
x86_64) target=x86_64-pc-windows-msvc machine=i386:x86-64
    kernel32="ExitProcess LoadLibraryExW AddDllDirectory GetProcAddress FreeLibrary GetLastError GetFullPathNameW
        MultiByteToWideChar" ;;
*) echo "build.sh: unknown architecture $arch" >&2; exit 2 ;;
esac
printf 'LIBRARY msvcrt.dll\nEXPORTS\n    printf\n    strcmp\n    strlen\n    memset\n    memcpy\n    __getmainargs\n' >"$work/msvcrt.def"
printf 'LIBRARY kernel32.dll\nEXPORTS\n' >"$work/kernel32.def"
printf '    %s\n' $kernel32 >>"$work/kernel32.def"
llvm-dlltool-14 -m "$machine" -k -d "$work/msvcrt.def" -l "$work/msvcrt.lib"
llvm-dlltool-14 -m "$machine" -k -d "$work/kernel32.def" -l "$work/kernel32.lib"
for source in "$program" "$here/start.c"; do
    clang-14 --target=$target -ffreestanding -fno-builtin -fno-stack-protector -O1 -Wall -Werror \
        -I"$here/include" -I"$package/include/ZAVUtilLib" -c "$source" -o "$work/$(basename "$source" .c).obj"
done
lld-link-14 /nologo /subsystem:console /entry:mainCRTStartup /nodefaultlib "/out:$out" \
    "$work/$(basename "$program" .c).obj" "$work/start.obj" "$package/lib/ZAVUtilLib.lib" "$work/msvcrt.lib" "$work/kernel32.lib"
