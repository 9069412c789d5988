// zavutil's use of the library: one start-up on the reference host per run, and host strings as UTF-8.
#pragma once

#include "ZAVUtilLib.h"

#include <string>

namespace zavutil {

/// The environment variable that names the log directory when --log-dir is not given.
inline constexpr const char* kLogDirVariable = "ZAVUTIL_LOG_DIR";

/// Starts the library on the reference host's factory for the life of the object (ZAVInitialize, with the
/// log directory) and stops it at the end (ZAVTerminate). Throws Failure when the start-up fails.
class LibrarySession {
public:
    /// `logDir` empty: the directory that ZAVUTIL_LOG_DIR names, else the user's own log directory. A
    /// start-up that fails names the log file and, when the system gives one, the reason it cannot be
    /// opened.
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
