// SPDX-License-Identifier: Apache-2.0
// Internal seams of start-up and shutdown: the lock's lifetime, the count, and the log file's name with the
// clock and environment it reads (replaceable so tests can fix the date and "TEMP").
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace UTIL {

/// Creates gInitLock. Called by the loader's process-attach hook; a library linked statically into an
/// executable gets no such notification, so the first start-up or shutdown calls it too (it acts once).
void processAttach();
/// Destroys gInitLock at process detach. A started library is not stopped: services still held stay held.
void processDetach();

/// Releases the log sink (Shutdown, then Release) and then the string class object; clears both pointers.
/// Results are not looked at. Called with gInitLock held.
void ReleaseServices();

/// The log file's name as the first start-up gave it to the sink; empty while the library is not started.
/// Takes gInitLock. Throws std::bad_alloc when the copy cannot be made.
std::string startedLogFilePath();

/// The number of successful ZAVInitialize calls not yet matched by ZAVTerminate.
std::int32_t initCount();

/// The current calendar time; the default is std::time.
using ZAVClockFunction = std::time_t (*)();
/// The value of an environment variable, or null when it is unset; the default is std::getenv.
using ZAVEnvironmentFunction = const char* (*)(const char* name);

/// Install a replacement (null restores the default) and return the one replaced. The exchange is atomic;
/// tests make it while no start-up runs, so that one start-up sees one clock and one environment.
ZAVClockFunction setStartupClock(ZAVClockFunction clock);
ZAVEnvironmentFunction setStartupEnvironment(ZAVEnvironmentFunction environment);

/// The log file path of a start-up at this moment: the directory (`pLogDir`, else "TEMP", else none) used
/// unchanged, one backslash, "ZAVLogger", the local date as "%m_%d_%y" and ".log"; without a directory the
/// bare file name.
std::string makeLogFilePath(const unsigned char* pLogDir);

/// Converts `time` to local calendar time with the platform's thread-safe form; false when it cannot.
bool localCalendarTime(std::time_t time, std::tm* pLocal);

} // namespace UTIL
