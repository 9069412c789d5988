/* SPDX-License-Identifier: Apache-2.0 */
/* The few C runtime functions that the example takes from msvcrt.dll, for a build without a C library's
 * headers (the MSVC ABI check: clang for *-pc-windows-msvc, linked by lld-link, no mingw runtime). */
#ifndef ZAV_MSVC_SHIM_STDIO_H
#define ZAV_MSVC_SHIM_STDIO_H
__declspec(dllimport) int __cdecl printf(const char* format, ...);
#endif
