// The log sink's file calls, chosen here: Win32 files on Windows, POSIX descriptors elsewhere.
#if defined(_WIN32)
#include "Win32/QRXLogSinkWin32.inc"
#else
#include "Posix/QRXLogSinkPosix.inc"
#endif
