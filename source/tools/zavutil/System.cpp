// SPDX-License-Identifier: Apache-2.0
// zavutil's system side beyond the library, chosen here: Posix/ and Win32/ hold its two forms.
#if defined(_WIN32)
#include "Win32/SystemWin32.inc"
#else
#include "Posix/SystemPosix.inc"
#endif
