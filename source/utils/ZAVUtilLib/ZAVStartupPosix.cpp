// POSIX side of start-up: the load-time and unload-time hooks that create and destroy gInitLock, and the
// thread-safe local time conversion.
#include "ZAVStartupInternal.h"

#include <time.h>

namespace {

/// Constructed when the shared library is loaded (or the executable it is linked into starts) and destroyed
/// when it is unloaded: the process attach and detach of this platform.
struct LoaderHooks {
    LoaderHooks() { UTIL::processAttach(); }
    ~LoaderHooks() { UTIL::processDetach(); }
    LoaderHooks(const LoaderHooks&) = delete;
    LoaderHooks& operator=(const LoaderHooks&) = delete;
};

const LoaderHooks gLoaderHooks;

} // namespace

namespace UTIL {

bool localCalendarTime(std::time_t time, std::tm* pLocal) {
    return localtime_r(&time, pLocal) != nullptr;
}

} // namespace UTIL
