// SPDX-License-Identifier: Apache-2.0
// What zavutil asks of the system beyond the library: its per-user log directory, the standard streams,
// whether standard output is a terminal, and the writing of text to standard output and error.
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

/// Opens the null device on each standard descriptor (input, output, error) that is closed at start, before
/// anything else is opened, so that no file of the run takes its place.
void openMissingStandardStreams();

/// Makes a new directory of the user's own (mode 0700 on POSIX, whatever the umask) in the temporary
/// directory ($TMPDIR, else /tmp; the user's temporary directory on Windows), its name `prefix` and a random
/// part, and returns its path. Throws Failure when it cannot be made.
std::string makeTemporaryDirectory(const std::string& prefix);
/// Makes the directory `path`, which must not exist yet (mode 0700 on POSIX). Throws Failure otherwise.
void makeNewDirectory(const std::string& path);
/// Makes the file `path`, which must not exist yet and is never reached through a link, and writes
/// `content` into it. Throws Failure when it cannot be made or written whole.
void makeNewFile(const std::string& path, std::string_view content);

/// The C library's message for errno `error`.
std::string errorText(int error);

/// The local calendar fields of `seconds` since 1970 (UTC), over the whole range of the library's 32-bit
/// dates: the 32-bit Windows C runtime's own time_t ends in 2038. False when the system cannot convert it.
bool localCalendar(std::int64_t seconds, std::tm& fields);

/// True when standard output is a terminal.
bool stdoutIsTerminal();
/// True when standard error is a terminal.
bool stderrIsTerminal();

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
