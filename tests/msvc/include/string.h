/* SPDX-License-Identifier: Apache-2.0 */
/* The string functions that the example and the compiler's own code take from msvcrt.dll. */
#ifndef ZAV_MSVC_SHIM_STRING_H
#define ZAV_MSVC_SHIM_STRING_H
#include <stddef.h>
int __cdecl strcmp(const char* left, const char* right);
size_t __cdecl strlen(const char* text);
void* __cdecl memset(void* bytes, int value, size_t count);
void* __cdecl memcpy(void* to, const void* from, size_t count);
#endif
