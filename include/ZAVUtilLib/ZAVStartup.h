// SPDX-License-Identifier: Apache-2.0
// Library start-up and shutdown, and the handler of the library's debug assertions.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"

#include <cstdint>

/// Starts the library, or counts one more client when it is started already (then the factory is not called
/// and `pLogDir` is ignored). The first start-up obtains the string class object and the log sink from
/// `pComponentFactory` (only borrowed for the call), names the dated log file
/// "<pLogDir, else TEMP>\ZAVLogger<mm_dd_yy>.log" (just the file name without either), sets the log level 16
/// and writes "ZAVUtilLib initialized". `pLogDir` is NUL-terminated UTF-8 or null; it is used unchanged.
/// Returns 0, or with the library left not started and everything obtained released: the failing host
/// result, E_POINTER when the factory gives no definition or no sink, ZAV_E_NOSTRING when no string object
/// can be made, E_UNEXPECTED for any other exception. A null factory reports the assertion
/// "pComponentFactory != NULL" and gives E_INVALIDARG, changing nothing. Never throws; safe from any thread.
ZAV_API std::int32_t ZAVInitialize(IQRXComponentFactory* pComponentFactory);
ZAV_API std::int32_t ZAVInitialize(IQRXComponentFactory* pComponentFactory, unsigned char* pLogDir);

/// Counts one client less; the last one shuts down and releases the log sink, then the string class object.
/// A call with no client left does nothing. Always returns 0; never throws.
ZAV_API std::int32_t ZAVTerminate();

/// Receives a failed debug assertion: the condition as written, the source file and the line. The library
/// goes on safely after the handler returns.
using ZAVAssertHandler = void (*)(const char* condition, const char* file, int line);

/// Installs `handler` (null restores the default, which prints to standard error in debug builds) and
/// returns the one it replaces.
ZAV_API ZAVAssertHandler ZAVSetAssertHandler(ZAVAssertHandler handler);
