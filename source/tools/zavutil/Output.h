// SPDX-License-Identifier: Apache-2.0
// zavutil's output: plain lines, JSON documents, write errors, and the failures that end a command.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zavutil {

/// A JSON value whose object members keep the order in which they are added.
using Json = nlohmann::ordered_json;

/// `value` as JSON text on one line, always valid UTF-8: in its strings and keys a byte that is not part of
/// valid UTF-8 (a name's byte on disk) is written as \udcXX, as jsonString writes it.
std::string jsonText(const Json& value);

/// `text` as a JSON string literal, quotes included, in ASCII and UTF-8 as jsonText makes it; a byte that is
/// not part of well-formed UTF-8 (a name's byte on disk) is written as the lone surrogate \udcXX, which
/// Python's surrogateescape reads back as the byte. For the entries of a listing, written one by one.
std::string jsonString(std::string_view text);

/// Writes `text` to standard output. Throws WriteError when the system refuses the write.
void printText(std::string_view text);
/// Writes one line to standard output. Throws WriteError when the system refuses the write.
void printLine(std::string_view line);
/// Writes one value (a path, a name, a label) as a line to standard output, as shownOnTerminal gives it.
/// Throws WriteError when the system refuses the write.
void printValue(std::string_view value);

/// `text` as a terminal shows it without being driven by it: control characters (C0, DEL, C1), bytes that
/// are not UTF-8 and the bidirectional and zero-width format characters (U+200B..U+200F, U+202A..U+202E,
/// U+2066..U+2069, U+2028, U+2029) as backslash escapes (\t, \n, \001, \342\200\256), as ls -b writes
/// them; when the text holds such an escape, each backslash of its own is doubled, so that the escapes
/// read back unambiguously. Text that needs none is left as it is.
std::string terminalText(std::string_view text);
/// `text` as terminalText gives it when standard output is a terminal; else unchanged (pipes and files get
/// the bytes).
std::string shownOnTerminal(std::string_view text);
/// The same for standard error.
std::string shownOnErrorTerminal(std::string_view text);

/// Flushes standard output. Throws WriteError when what was written cannot all be delivered.
void finishOutput();

/// Standard output could not be written: `error` is the C library's errno of the failed write.
struct WriteError {
    int error;
};

/// A failure of the library for one value: printed as one line on standard error, exit status 1.
struct Failure {
    std::int32_t code;   ///< the result code; 0 for a failure of the tool's own work (detail says what)
    std::string subject; ///< the path or value concerned
    std::string detail;  ///< what the code means here, when more is known than the code's own meaning
};

/// An argument that the command cannot use: printed on standard error, exit status 2. The text says what is
/// wrong and names the value; the "zavutil: COMMAND: " before it is added when it is printed.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The result code of the Win32 error `error` (HRESULT_FROM_WIN32).
std::int32_t win32Code(std::uint32_t error);

/// The failure of a search with `pattern` in the directory `subject`, which exists, refused with the Win32
/// error `error` before any entry: a malformed name (ERROR_INVALID_NAME) or one too long
/// (ERROR_FILENAME_EXCED_RANGE) is the pattern's, and names it; any other error names the directory.
Failure searchFailure(std::uint32_t error, const std::string& pattern, const std::string& subject);

/// "ZAV_E_DIRNOTFOUND" for the library's codes, "QRX_E_FAIL" for the reference host's, "ERROR_ACCESS_DENIED"
/// for the system's common errors, else the code in hexadecimal ("0x80070057").
std::string codeName(std::int32_t code);

/// The line printed for a failure of `command`:
/// "zavutil: ls: ZAV_E_DIRNOTFOUND (a directory does not exist): Z:\media\clips".
std::string failureLine(std::string_view command, const Failure& failure);

} // namespace zavutil
