// Library start-up and shutdown, and the handler of the library's debug assertions.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"

#include <cstdint>

/// Starts the library, or counts one more client when it is started already. The first start-up obtains the
/// string class object and the log sink from `pComponentFactory` (only borrowed for the call), names the
/// dated log file "<pLogDir or TEMP>\ZAVLogger<mm_dd_yy>.log" and sets the log level 16. Returns 0, or the
/// failing result code with the library left not started. Never throws.
ZAV_API std::int32_t ZAVInitialize(IQRXComponentFactory* pComponentFactory);
ZAV_API std::int32_t ZAVInitialize(IQRXComponentFactory* pComponentFactory, unsigned char* pLogDir);

/// Counts one client less; the last one releases the log sink and the string class object. Always returns 0.
ZAV_API std::int32_t ZAVTerminate();

/// Receives a failed debug assertion: the condition as written, the source file and the line. The library
/// goes on safely after the handler returns.
using ZAVAssertHandler = void (*)(const char* condition, const char* file, int line);

/// Installs `handler` (null restores the default, which prints to standard error in debug builds) and
/// returns the one it replaces.
ZAV_API ZAVAssertHandler ZAVSetAssertHandler(ZAVAssertHandler handler);
