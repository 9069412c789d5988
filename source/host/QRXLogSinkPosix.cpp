// The log sink's POSIX backend: Windows-form paths mapped to native ones, append-only files, local time.
#include "QRXHost.h"
#include "QRXLogSink.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace qrx {
namespace {

/// The native form of a path the library wrote in the Windows form. Backslashes separate. A leading drive
/// "X:" is the directory named by the environment variable ZAV_DRIVE_X (X upper case, the value an absolute
/// POSIX directory); Z: is "/" while ZAV_DRIVE_Z is unset. False for a drive that is not mapped (unset, empty
/// or relative value).
bool nativePath(const std::string& path, std::string* pNative) {
    std::string rest = path;
    std::string directory;
    const char letter = path.size() >= 2 && path[1] == ':' ? path[0] : '\0';
    if ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) {
        const char upper = static_cast<char>(letter >= 'a' ? letter - 'a' + 'A' : letter);
        const std::string variable = std::string("ZAV_DRIVE_") + upper;
        const char* value = std::getenv(variable.c_str());
        if (value == nullptr) {
            directory = upper == 'Z' ? "/" : "";
        } else if (value[0] == '/') {
            directory = value;
        }
        if (directory.empty()) {
            return false;
        }
        while (directory.size() > 1 && directory.back() == '/') {
            directory.pop_back();
        }
        rest = path.substr(2);
        // "C:name" is relative to the drive's directory, "C:\name" below it: one separator either way.
        if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') {
            rest.insert(rest.begin(), '/');
        }
        if (directory == "/" && !rest.empty()) {
            directory.clear();
        }
    }
    for (char& c : rest) {
        if (c == '\\') {
            c = '/';
        }
    }
    *pNative = directory + rest;
    return true;
}

} // namespace

std::int32_t LogFile::open(const std::string& path, LogFile* pFile) {
    std::string native;
    if (path.empty() || !nativePath(path, &native)) {
        return QRX_E_INVALIDARG;
    }
    int fd = -1;
    do {
        fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return QRX_E_FAIL;
    }
    pFile->close();
    pFile->_handle = fd;
    return 0;
}

bool LogFile::append(const char* data, std::size_t size) {
    if (!isOpen()) {
        return false;
    }
    // One write carries the whole line; O_APPEND places it at the end atomically. The loop only finishes a
    // write the kernel cut short (a full disk, a signal).
    while (size > 0) {
        const ssize_t written = ::write(static_cast<int>(_handle), data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void LogFile::close() {
    if (isOpen()) {
        ::close(static_cast<int>(std::exchange(_handle, kClosed)));
    }
}

LocalTime currentLocalTime() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // The calendar fields change once a second: each thread keeps those of the last second it converted,
    // which spares a conversion (and the C library's time-zone lock) per line.
    struct LastSecond {
        bool valid;
        std::time_t seconds;
        std::tm local;
    };
    thread_local LastSecond last{};
    if (!last.valid || last.seconds != seconds) {
        std::tm converted{};
        localtime_r(&seconds, &converted);
        last.local = converted;
        last.seconds = seconds;
        last.valid = true;
    }
    const std::tm& local = last.local;
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(milliseconds < 0 ? 0 : milliseconds)};
}

} // namespace qrx
