// SPDX-License-Identifier: Apache-2.0
// zavutil's platform side, chosen here: the wide command line on Windows, native paths through the drive
// mapping elsewhere.
#if defined(_WIN32)
#include "Win32/PlatformWin32.inc"
#else
#include "Posix/PlatformPosix.inc"
#endif
