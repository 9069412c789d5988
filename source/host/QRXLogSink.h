// The log sink's platform layer: the open log file and the local clock, one backend per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qrx {

/// An open log file, written only by appending: each append is one write call of the whole buffer, so lines
/// from several threads or processes never interleave. Move-only; closes the file when destroyed.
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
    static std::int32_t open(const std::string& path, LogFile* pFile);

    bool isOpen() const { return _handle != kClosed; }
    /// Appends all `size` bytes, handed to the operating system before returning; false on failure.
    bool append(const char* data, std::size_t size);
    void close();

private:
    static constexpr std::intptr_t kClosed = -1;
    /// A file descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t _handle = kClosed;
};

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
LocalTime currentLocalTime();

} // namespace qrx
