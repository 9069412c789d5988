// SPDX-License-Identifier: Apache-2.0
// The one includer of <windows.h> for the library, the host and the tool: every translation unit that calls
// Win32 sees the same macros, set before the system headers read them.
#pragma once

#if !defined(_WIN32)
#error "ZAVWindows.h belongs to the Windows build only"
#endif

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// Windows 7 is the oldest system the Win32 calls of this project are written for.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif

#include <windows.h>
