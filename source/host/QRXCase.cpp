// SPDX-License-Identifier: Apache-2.0
// Case mapping and case-insensitive comparison of the reference host, chosen here: the system's own on
// Windows, ICU elsewhere.
#if defined(_WIN32)
#include "Win32/QRXCaseWin32.inc"
#else
#include "Posix/QRXCasePosix.inc"
#endif
