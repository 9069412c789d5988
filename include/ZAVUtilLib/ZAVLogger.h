// SPDX-License-Identifier: Apache-2.0
// ZAVLogger: per-module logging into the process's one log file.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVExport.h"

#include <cstdint>

namespace UTIL {

/// Writes printf-style messages under one module name to the process's log sink (the one set up by
/// ZAVInitialize). The logger holds nothing but its name: a heap copy of the name's UTF-8 text with its
/// terminating zero byte, owned by the logger, or none while unnamed. Copies get a name array of their own.
/// The sink, its file and its level are shared by every logger of the process.
///
/// Failures are thrown as std::int32_t. Naming from text that is not UTF-8 already needs a started library
/// (ZAV_E_NOSTRING otherwise). SetLogLevel, GetLogLevel and Write need a started library: without one they
/// report the assertion "gpLogger != NULL"; then SetLogLevel and the UTF-8 Write do nothing, GetLogLevel
/// gives 0, and the UTF-16 and UTF-32 Write throw ZAV_E_NOSTRING (there is no string class object either).
/// No lock is taken: one logger is used by one thread at a time.
class ZAV_API ZAVLogger {
public:
    /// Named with a copy of `moduleName`'s UTF-8 text, or unnamed for null (no call made). Throws the
    /// ZAVString failure of the conversion (ZAV_E_NOSTRING when not started and not UTF-8 already).
    ZAVLogger(IQRXString* moduleName = nullptr);
    /// A name array of its own with the source's bytes, or unnamed when the source is.
    ZAVLogger(const ZAVLogger& other);
    /// Frees the name array.
    ~ZAVLogger();
    /// Replaces the target's name by its own copy of the source's; self-assignment changes nothing.
    ZAVLogger& operator=(const ZAVLogger& other);

    /// Frees the current name, then names the logger with a copy of `moduleName`'s UTF-8 text. A null name
    /// reports "moduleName != NULL" and throws ZAV_E_NOSTRING; after any failure the logger is unnamed.
    void SetName(IQRXString* moduleName);

    /// Sets the sink's one level for the whole process; a negative result of the sink is thrown.
    void SetLogLevel(std::uint32_t level);
    /// The sink's level, unchanged.
    std::uint32_t GetLogLevel();

    /// Writes a message whose format is UTF-8; the module name is passed as UTF-8 (null when unnamed).
    void Write(_qrxDebugLevel level, const unsigned char* format, ...);
    /// Writes a message whose format is UTF-16; the module name is converted to UTF-16 (empty when
    /// unnamed). A failure of the conversion is thrown and nothing is written.
    void Write(_qrxDebugLevel level, const unsigned short* format, ...);
    /// Writes a message whose format is UTF-32; the module name is converted to UTF-32 (empty when
    /// unnamed). A failure of the conversion is thrown and nothing is written.
    void Write(_qrxDebugLevel level, const std::uint32_t* format, ...);

private:
    unsigned char* _moduleName;
};
static_assert(sizeof(ZAVLogger) == sizeof(void*), "a ZAVLogger is its name pointer alone");

} // namespace UTIL
