// SPDX-License-Identifier: Apache-2.0
// The file-system backend of the library, chosen here: Win32 itself on Windows, the POSIX stand-in elsewhere.
#if defined(_WIN32)
#include "platform/Win32/ZAVFileSystemWin32.inc"
#else
#include "platform/Posix/ZAVFileSystemPosix.inc"
#endif
