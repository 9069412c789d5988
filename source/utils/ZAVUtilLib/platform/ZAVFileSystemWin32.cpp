// ZAVFileSystemWin32: the file-system calls of the volume code on Windows, straight to Win32.
// Only code for Windows goes here; this is the one file of the library that includes <windows.h>.
#include "platform/ZAVFileSystem.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace UTIL::fs {
namespace {

static_assert(sizeof(wchar_t) == sizeof(unsigned short), "WCHAR is a 16-bit unit");

const wchar_t* wide(const unsigned short* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

Text16 textOf(const wchar_t* text) {
    Text16 result;
    for (; *text != 0; ++text) {
        result.push_back(static_cast<unsigned short>(*text));
    }
    return result;
}

// The error of the call that just failed; never 0, so that a failure is never taken for a success.
std::uint32_t lastError() {
    const DWORD error = GetLastError();
    return error == 0 ? kErrorGenFailure : static_cast<std::uint32_t>(error);
}

FileTime fileTimeOf(const FILETIME& time) {
    return FileTime{(static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime};
}

FILETIME win32FileTime(const FileTime& time) {
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(time.ticks & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(time.ticks >> 32);
    return result;
}

FindData findDataOf(const WIN32_FIND_DATAW& found) {
    FindData data;
    data.attributes = found.dwFileAttributes;
    data.lastWriteTime = fileTimeOf(found.ftLastWriteTime);
    data.fileSize = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    data.fileName = textOf(found.cFileName);
    return data;
}

} // namespace

// ---- Search handle ----

struct FindHandle::State {
    HANDLE search;
    explicit State(HANDLE handle) : search(handle) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { FindClose(search); }
};

FindHandle::FindHandle() noexcept = default;
FindHandle::FindHandle(FindHandle&& other) noexcept = default;
FindHandle& FindHandle::operator=(FindHandle&& other) noexcept = default;
FindHandle::~FindHandle() = default;
void FindHandle::reset() noexcept {
    _state.reset();
}

// ---- Calls ----

std::uint32_t getCurrentDirectory(Text16& directory) {
    // The size can change between the two calls when another thread moves the directory: ask again.
    for (;;) {
        const DWORD needed = GetCurrentDirectoryW(0, nullptr);
        if (needed == 0) {
            return lastError();
        }
        std::vector<wchar_t> buffer(needed);
        const DWORD written = GetCurrentDirectoryW(needed, buffer.data());
        if (written == 0) {
            return lastError();
        }
        if (written < needed) {
            directory = textOf(buffer.data());
            return kErrorSuccess;
        }
    }
}

std::uint32_t getVolumeInformation(const unsigned short* rootName, VolumeInfo& info) {
    wchar_t label[MAX_PATH + 1] = {};
    DWORD serial = 0;
    if (!GetVolumeInformationW(rootName == nullptr ? nullptr : wide(rootName), label, MAX_PATH + 1, &serial,
                               nullptr, nullptr, nullptr, 0)) {
        return lastError();
    }
    info.label = textOf(label);
    info.serialNumber = serial;
    return kErrorSuccess;
}

std::uint32_t getDriveType(const unsigned short* rootName) {
    return GetDriveTypeW(rootName == nullptr ? nullptr : wide(rootName));
}

std::uint32_t getFileAttributes(const unsigned short* path, std::uint32_t& attributes) {
    if (path == nullptr) {
        return kErrorInvalidParameter;
    }
    const DWORD result = GetFileAttributesW(wide(path));
    if (result == INVALID_FILE_ATTRIBUTES) {
        return lastError();
    }
    attributes = result;
    return kErrorSuccess;
}

std::uint32_t getFileAttributesEx(const unsigned short* path, FileAttributeData& data) {
    if (path == nullptr) {
        return kErrorInvalidParameter;
    }
    WIN32_FILE_ATTRIBUTE_DATA found;
    if (!GetFileAttributesExW(wide(path), GetFileExInfoStandard, &found)) {
        return lastError();
    }
    data.attributes = found.dwFileAttributes;
    data.creationTime = fileTimeOf(found.ftCreationTime);
    data.lastAccessTime = fileTimeOf(found.ftLastAccessTime);
    data.lastWriteTime = fileTimeOf(found.ftLastWriteTime);
    data.fileSize = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    return kErrorSuccess;
}

std::uint32_t fileTimeToLocalFileTime(const FileTime& utc, FileTime& local) {
    const FILETIME in = win32FileTime(utc);
    FILETIME out;
    if (!FileTimeToLocalFileTime(&in, &out)) {
        return lastError();
    }
    local = fileTimeOf(out);
    return kErrorSuccess;
}

std::uint32_t fileTimeToSystemTime(const FileTime& time, SystemTime& fields) {
    const FILETIME in = win32FileTime(time);
    SYSTEMTIME out;
    if (!FileTimeToSystemTime(&in, &out)) {
        return lastError();
    }
    fields.year = out.wYear;
    fields.month = out.wMonth;
    fields.dayOfWeek = out.wDayOfWeek;
    fields.day = out.wDay;
    fields.hour = out.wHour;
    fields.minute = out.wMinute;
    fields.second = out.wSecond;
    fields.milliseconds = out.wMilliseconds;
    return kErrorSuccess;
}

// The system gives every field with each entry at no extra cost, so the detail asked for changes nothing.
std::uint32_t findFirstFile(const unsigned short* pattern, FindHandle& handle, FindData& data,
                            FindDetail /*detail*/) {
    if (pattern == nullptr) {
        return kErrorInvalidParameter;
    }
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide(pattern), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return lastError();
    }
    auto state = std::make_unique<FindHandle::State>(search);
    data = findDataOf(found);
    handle._state = std::move(state);
    return kErrorSuccess;
}

std::uint32_t findNextFile(FindHandle& handle, FindData& data) {
    if (!handle._state) {
        return kErrorInvalidHandle;
    }
    WIN32_FIND_DATAW found;
    if (!FindNextFileW(handle._state->search, &found)) {
        // Some file systems end a listing with error 0: that is the end too.
        const DWORD error = GetLastError();
        return error == 0 ? kErrorNoMoreFiles : static_cast<std::uint32_t>(error);
    }
    data = findDataOf(found);
    return kErrorSuccess;
}

System currentSystem() {
    // Wine's ntdll exports its version; Windows' does not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr ? System::Wine
                                                                                    : System::Windows;
}

} // namespace UTIL::fs
