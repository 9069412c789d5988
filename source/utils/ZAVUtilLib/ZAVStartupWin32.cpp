// Windows side of start-up: the DLL entry point that creates and destroys gInitLock, and the thread-safe
// local time conversion of the C runtime.
#include "ZAVStartupInternal.h"

#include <windows.h>

#include <time.h>

namespace UTIL {

bool localCalendarTime(std::time_t time, std::tm* pLocal) {
    return localtime_s(pLocal, &time) == 0;
}

} // namespace UTIL

/// Process attach creates the start-up lock and process detach destroys it; a library still started at
/// detach keeps its services (the process is going away). Thread notifications do nothing. Always succeeds.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        UTIL::processAttach();
        break;
    case DLL_PROCESS_DETACH:
        UTIL::processDetach();
        break;
    default:
        break;
    }
    return TRUE;
}
