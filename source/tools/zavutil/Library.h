// zavutil's use of the library: one start-up on the reference host per run, and host strings as UTF-8.
#pragma once

#include "ZAVUtilLib.h"

#include <string>

namespace zavutil {

/// Starts the library on the reference host's factory for the life of the object (ZAVInitialize, with the
/// log directory) and stops it at the end (ZAVTerminate). Throws Failure when the start-up fails.
class LibrarySession {
public:
    /// `logDir` empty: the library's own choice (TEMP) or, when TEMP is not set, the system's temporary
    /// directory, so that no log file lands in the current directory.
    explicit LibrarySession(const std::string& logDir);
    ~LibrarySession();
    LibrarySession(const LibrarySession&) = delete;
    LibrarySession& operator=(const LibrarySession&) = delete;

    /// The log file that the library named at start-up, in the form a user opens.
    const std::string& logFile() const { return _logFile; }

private:
    std::string _logFile;
};

/// A new host string object holding `text` (UTF-8), owned by the wrapper.
UTIL::ZAVString hostString(const std::string& text);

/// The UTF-8 text of `object`; takes over the caller's reference and releases it. Null gives "".
std::string takeText(IQRXString* object);

} // namespace zavutil
