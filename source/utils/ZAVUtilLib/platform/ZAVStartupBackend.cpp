// SPDX-License-Identifier: Apache-2.0
// The load-time and unload-time hooks of start-up, chosen here: DllMain on Windows, constructor and
// destructor functions of the shared object elsewhere.
#if defined(_WIN32)
#include "platform/Win32/ZAVStartupWin32.inc"
#else
#include "platform/Posix/ZAVStartupPosix.inc"
#endif
