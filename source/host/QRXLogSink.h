// SPDX-License-Identifier: Apache-2.0
// The log sink's platform layer: the open log file and the local clock, one backend per platform.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qrx {

/// An open log file, written only by appending: each append goes in whole, under a lock of the file that
/// every sink of this host takes, so lines from several threads or processes never interleave. Before each
/// append the file's end is compared with where this file's last append ended: when another writer has
/// been there since, the last byte says whether its last line was cut short (a full disk, a process killed
/// in its write), and such a line gets a line end before the next line. One writer at a time. Move-only;
/// closes the file when destroyed.
class LogFile {
public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    LogFile(LogFile&& other) noexcept;
    LogFile& operator=(LogFile&& other) noexcept;
    ~LogFile();

    /// Opens `path` (UTF-8; on POSIX a Windows-form path is mapped first) for appending, creating it.
    /// Returns 0, QRX_E_INVALIDARG for a path that cannot be mapped, or QRX_E_FAIL when it cannot be opened.
    /// POSIX: only a regular file is opened, never a FIFO or a device; where the directory, or one on the
    /// way to it, belongs to another user or may be written by others, the file goes into the process
    /// user's own directory in it (ZAVLogger-UID, mode 0700), opened without following a link. On failure
    /// `*pReason` says why, naming the file.
    static std::int32_t open(const std::string& path, LogFile* pFile, std::string* pReason);

    bool isOpen() const { return _handle != kClosed; }
    /// Appends the `size` bytes of whole lines, after a line end when the file does not end in one. Returns
    /// how many of the given bytes reached the file: `size` unless the write failed, lastError() then
    /// saying why. Nothing is written past the process's file size limit (POSIX): what would go beyond it
    /// fails with EFBIG, and no SIGXFSZ is raised. Defined by the platform's backend, which the sink compiles
    /// with itself.
    inline std::size_t append(const char* data, std::size_t size);
    /// The system's error of the last append that fell short: an errno on POSIX, a Win32 error on Windows.
    int lastError() const { return _error; }
    /// The file opened, as the system names it (on POSIX the native path, in the private directory when
    /// the log went there).
    const std::string& place() const { return _place; }
    void close();

private:
    static constexpr std::intptr_t kClosed = -1;
    /// A file descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t _handle = kClosed;
    /// Where this file's last append ended; -1 before the first.
    std::int64_t _knownEnd = -1;
    /// Whether the byte before _knownEnd is a line end.
    bool _endsInLineEnd = true;
    int _error = 0;
    std::string _place;
};

/// The system's text for an error of LogFile::lastError (an errno on POSIX, a Win32 error on Windows).
std::string systemErrorText(int error);
/// The sink's result for a write that failed with the system's error `error` (QRX_E_DISKFULL,
/// QRX_E_FILETOOLARGE or QRX_E_FAIL).
std::int32_t writeResult(int error);
/// Keeps the first write failure of the process (of `file`, its lastError()), for QRXLogWriteFailure. Never
/// throws.
void noteWriteFailure(const LogFile& file);

/// Returns once `word` may no longer hold `seen` (at once when it already does not; now and then without a
/// change). The thread sleeps in the kernel meanwhile.
void waitWhileEquals(std::atomic<std::uint32_t>& word, std::uint32_t seen);
/// Wakes the threads that wait in waitWhileEquals on `word`, after a change of it.
void wakeWaiters(std::atomic<std::uint32_t>& word);

/// The local calendar time with milliseconds.
struct LocalTime {
    int year;
    int month; ///< 1 to 12
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
};
/// What a thread keeps of the last second it converted, so that most calls convert nothing.
struct LocalTimeCache {
    bool valid = false;
    std::int64_t second = 0; ///< the system clock's second
    LocalTime local{};       ///< its calendar fields, milliseconds not used
};
/// The local time now; `cache` is the calling thread's own.
LocalTime currentLocalTime(LocalTimeCache& cache);

} // namespace qrx
