// SPDX-License-Identifier: Apache-2.0
// zavutil's use of the library: one start-up on the reference host per run, and host strings as UTF-8.
#pragma once

#include "ZAVUtilLib.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zavutil {

/// The environment variable that names the log directory when --log-dir is not given.
inline constexpr const char* kLogDirVariable = "ZAVUTIL_LOG_DIR";

/// Starts the library on the reference host's factory for the life of the object (ZAVInitialize, with the
/// log directory) and stops it at the end (ZAVTerminate). Throws Failure when the start-up fails. The log
/// fails soft: a log file that cannot be opened is told once on standard error, with the file and the
/// reason, and the run goes on without it; so is the first line that cannot be written, when the session
/// ends.
class LibrarySession {
public:
    /// `logDir` empty: the directory that ZAVUTIL_LOG_DIR names (set but empty: no log), else the user's own
    /// log directory. `noLog`: no log file at all.
    LibrarySession(const std::string& logDir, bool noLog);
    ~LibrarySession();
    LibrarySession(const LibrarySession&) = delete;
    LibrarySession& operator=(const LibrarySession&) = delete;

    /// The log file in use, as the system names it; empty when there is none.
    const std::string& logFile() const { return _logFile; }

private:
    std::string _logFile;
};

/// The length of the well-formed UTF-8 sequence at `text[at]`; 0 when none starts there.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

/// The UTF-16 units of the tool's text `text` (UTF-8): a byte that is not part of UTF-8 becomes
/// U+DC80..U+DCFF, so that a name with such bytes reaches the same file.
std::vector<unsigned short> textUnits(const std::string& text);

/// The tool's text of zero-terminated UTF-16 `units`, the inverse of textUnits: U+DC80..U+DCFF give back
/// their byte and, on the native build, U+F000 + a character that Windows refuses in a name gives that
/// character, so that each name is written as its own bytes. Null gives "".
std::string unitsText(const unsigned short* units);

/// A new host string object holding `text` (as textUnits reads it), owned by the wrapper.
UTIL::ZAVString hostString(const std::string& text);

/// The text of `object` (as unitsText writes it); takes over the caller's reference and releases it.
/// Null gives "".
std::string takeText(IQRXString* object);

/// The text of the URL that `object` holds, as takeText gives it but with U+F000 + a character that Windows
/// refuses in a name kept as that unit: a URL is no name on disk, and the character itself (a "?", a
/// backslash, a control character) would mean something else in it. Takes over the caller's reference;
/// null gives "".
std::string takeUrlText(IQRXString* object);

/// The text of `text` as unitsText writes it.
std::string textOf(UTIL::ZAVString& text);

} // namespace zavutil
