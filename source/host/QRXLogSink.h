// The log sink's platform layer: the open log file and the local clock, one backend per platform.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qrx {

/// An open log file, written only by appending: each append goes in whole, in one write call on POSIX and
/// under a lock of the file on Windows, so lines from several threads or processes never interleave. The
/// file remembers whether it ends in a line end (found from its last byte when it is opened, kept up to date
/// by every append), so that a line cut short by a full disk is never continued by the next one. One writer
/// at a time. Move-only; closes the file when destroyed.
class LogFile {
public:
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    LogFile(LogFile&& other) noexcept;
    LogFile& operator=(LogFile&& other) noexcept;
    ~LogFile();

    /// Opens `path` (UTF-8; on POSIX a Windows-form path is mapped first) for appending, creating it.
    /// Returns 0, QRX_E_INVALIDARG for a path that cannot be mapped, or QRX_E_FAIL when it cannot be opened
    /// or may not be written (POSIX: in a directory that others may write to, anything but a regular file
    /// of the process's user with one link). On failure `*pReason` says why, naming the file.
    static std::int32_t open(const std::string& path, LogFile* pFile, std::string* pReason);

    bool isOpen() const { return _handle != kClosed; }
    /// Appends the `size` bytes of whole lines in one write, after a line end when the file does not end in
    /// one. Returns how many of the given bytes reached the file: `size` unless the write failed. Defined
    /// by the platform's backend, which the sink compiles with itself, so that the call inlines.
    [[gnu::always_inline]] inline std::size_t append(const char* data, std::size_t size);
    void close();

private:
    static constexpr std::intptr_t kClosed = -1;
    /// A file descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t _handle = kClosed;
    /// False while the file's last byte is known not to be a line end, or is not known.
    bool _endsInLineEnd = true;
};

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
