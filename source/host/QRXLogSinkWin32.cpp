// The log sink's Windows backend: append-only files opened with their UTF-16 names, local time.
#include "QRXHost.h"
#include "QRXLogSink.h"

#include <windows.h>

#include <utility>

namespace qrx {
namespace {

constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

std::wstring wideName(const std::string& path) {
    const int count = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0) {
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), &wide[0], count);
    }
    return wide;
}

} // namespace

std::int32_t LogFile::open(const std::string& path, LogFile* pFile) {
    const std::wstring wide = wideName(path);
    if (wide.empty()) {
        return QRX_E_INVALIDARG;
    }
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end of the file, atomically. Read
    // access is what LockFileEx asks of the handle.
    const HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return QRX_E_FAIL;
    }
    pFile->close();
    pFile->_handle = reinterpret_cast<std::intptr_t>(file);
    return 0;
}

bool LogFile::append(const char* data, std::size_t size) {
    if (!isOpen()) {
        return false;
    }
    const HANDLE file = reinterpret_cast<HANDLE>(_handle);
    // Appends through other handles (other sinks, other processes) are kept out while this line goes in:
    // FILE_APPEND_DATA alone is atomic on Windows but not on every implementation of its interface. The lock
    // is on one byte far beyond any log's end, so it never covers data.
    OVERLAPPED region{};
    region.OffsetHigh = kLockOffsetHigh;
    const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &region) != 0;
    bool ok = true;
    while (ok && size > 0) {
        DWORD written = 0;
        ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written != 0;
        data += written;
        size -= written;
    }
    if (locked) {
        OVERLAPPED unlock{};
        unlock.OffsetHigh = kLockOffsetHigh;
        UnlockFileEx(file, 0, 1, 0, &unlock);
    }
    return ok;
}

void LogFile::close() {
    if (isOpen()) {
        CloseHandle(reinterpret_cast<HANDLE>(std::exchange(_handle, kClosed)));
    }
}

LocalTime currentLocalTime() {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return {local.wYear,   local.wMonth,  local.wDay,         local.wHour,
            local.wMinute, local.wSecond, local.wMilliseconds};
}

} // namespace qrx
