// What zavutil asks of the system beyond the library: its per-user log directory, why a log file cannot be
// opened, whether standard output is a terminal, and the writing of text to standard output and error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

namespace zavutil {

/// The per-user log directory, made (with its missing parents) private to the user when it does not exist:
/// $XDG_STATE_HOME/zavutil, else ~/.local/state/zavutil; %LOCALAPPDATA%\zavutil on Windows. Throws Failure
/// when there is no such place or it cannot be made.
std::string defaultLogDirectory();

/// The system's reason why the log file `file` in `dir` (both as logFileLocation gives them) cannot be
/// opened for appending, found without creating anything; empty when no reason shows.
std::string logOpenFailure(const std::string& dir, const std::string& file);

/// The C library's message for errno `error`.
std::string errorText(int error);

/// The local calendar fields of `seconds` since 1970 (UTC), over the whole range of the library's 32-bit
/// dates: the 32-bit Windows C runtime's own time_t ends in 2038. False when the system cannot convert it.
bool localCalendar(std::int64_t seconds, std::tm& fields);

/// True when standard output is a terminal.
bool stdoutIsTerminal();

/// Gives standard output a buffer of its own where it is no console, before anything is written: the Windows
/// C library writes a character device such as NUL unbuffered, a system call for each few bytes. Natively
/// the C library's own buffering stays.
void bufferStandardOutput();

/// Writes the UTF-8 `text` to `stream` (stdout or stderr). To a Windows console it goes as UTF-16 through the
/// console itself, after what the C library holds for the stream, so that the characters show whatever the
/// console's code page; elsewhere its bytes go through the C library as they are. False when the write
/// failed, errno then saying why.
bool writeText(std::FILE* stream, std::string_view text);

} // namespace zavutil
