// SPDX-License-Identifier: Apache-2.0
// EntryOracle: the system's own report of an entry, and the settings the listing tests make.
#include "EntryOracle.h"

#include <cstdlib>
#include <system_error>

#if defined(_WIN32)
#include "ZAVWindows.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace zavtest {

#if defined(_WIN32)

namespace {

// Reads an entry's attributes, size and times straight from the operating system, so that a
// listing's answer can be held against them. A Windows and a POSIX branch supply the same
// functions; in each, timeOf turns the platform's time into seconds and nanoseconds from 1970, and
// reportedEntry fills its result through it. setEntryTimes goes the other way, from those units to
// the platform's call. ScopedLink ties a symbolic link to a scope and keeps in _made whether its
// destructor has anything to remove. On Windows both its ends can fall back on runUnix, which runs
// a POSIX tool when the process is under wine.
constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kEpochSeconds = 11644473600; // 1601-01-01 to 1970-01-01

// A FILETIME counts 100 ns ticks from 1601. The cast to signed comes before the subtraction, so
// times before 1970 get negative seconds with nanoseconds still counting upwards: 5 ticks give
// -11644473600 s and 500 ns.
UTIL::ZAVTime timeOf(const FILETIME& time) {
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    UTIL::ZAVTime result;
    result.seconds = static_cast<std::int64_t>(ticks / kTicksPerSecond) - kEpochSeconds;
    result.nanoseconds = static_cast<std::uint32_t>(ticks % kTicksPerSecond) * 100u;
    return result;
}

// The inverse of timeOf, with nanoseconds cut down to whole ticks: 0 s and 250 ns become
// 116444736000000002 ticks. Seconds below -11644473600 have no FILETIME, because the sum is made
// unsigned.
FILETIME fileTimeOf(const UTIL::ZAVTime& time) {
    const std::uint64_t ticks = static_cast<std::uint64_t>(time.seconds + kEpochSeconds) * kTicksPerSecond +
                                time.nanoseconds / 100u;
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return result;
}

} // namespace

bool reportedEntry(const std::filesystem::path& path, const std::string&, ReportedEntry& out) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.wstring().c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    out.attributes = data.dwFileAttributes;
    out.directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A directory counts as size 0 whatever the system put in the fields. The halves are joined in
    // 64 bits: high 1 and low 0 are 4294967296 bytes.
    out.size = out.directory ? 0 : (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    out.creation = timeOf(data.ftCreationTime);
    out.lastAccess = timeOf(data.ftLastAccessTime);
    out.lastWrite = timeOf(data.ftLastWriteTime);
    return true;
}

bool setEntryTimes(const std::filesystem::path& path, const UTIL::ZAVTime& access, const UTIL::ZAVTime& write) {
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory, and
    // FILE_WRITE_ATTRIBUTES is all the access SetFileTime needs. A link is followed here, so the
    // times go to its target.
    HANDLE file = CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const FILETIME accessTime = fileTimeOf(access);
    const FILETIME writeTime = fileTimeOf(write);
    // The null argument leaves the creation time as it is.
    const bool set = SetFileTime(file, nullptr, &accessTime, &writeTime) != 0;
    CloseHandle(file);
    return set;
}

#else

namespace {

UTIL::ZAVTime timeOf(const struct statx_timestamp& time) {
    UTIL::ZAVTime result;
    result.seconds = time.tv_sec;
    result.nanoseconds = time.tv_nsec;
    return result;
}

} // namespace

bool reportedEntry(const std::filesystem::path& path, const std::string& name, ReportedEntry& out) {
    constexpr unsigned kAll = STATX_BASIC_STATS | STATX_BTIME;
    struct statx own {};
    // Asked without following links first: this shows whether the path is a link and still
    // succeeds when the link's target is gone.
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, kAll, &own) != 0) {
        return false;
    }
    struct statx status = own;
    const bool link = S_ISLNK(own.stx_mode);
    if (link) {
        struct statx target {};
        // The target's status replaces the link's own only if it can be read; a dangling link
        // keeps its own mode and times.
        if (statx(AT_FDCWD, path.c_str(), 0, kAll, &target) == 0) {
            status = target;
        }
    }
    out.directory = S_ISDIR(status.stx_mode);
    std::uint32_t attributes = 0;
    if (out.directory) {
        attributes |= UTIL::kEntryAttributeDirectory;
    } else {
        // Archive and read-only are given to non-directories alone. A regular file of mode 0644
        // gets archive; one of mode 0444 has no write bit for anyone and gets read-only as well.
        if (S_ISREG(status.stx_mode)) {
            attributes |= UTIL::kEntryAttributeArchive;
        }
        if ((status.stx_mode & 0222) == 0) {
            attributes |= UTIL::kEntryAttributeReadOnly;
        }
    }
    // The length test keeps "." out and the last test "..", so ".a" is hidden and the two
    // directory names are not.
    if (name.size() > 1 && name[0] == '.' && name != "..") {
        attributes |= UTIL::kEntryAttributeHidden;
    }
    if (link) {
        attributes |= UTIL::kEntryAttributeReparsePoint;
    }
    // Normal stands alone, for an entry with no other attribute, such as a writable FIFO without a
    // leading dot.
    out.attributes = attributes == 0 ? UTIL::kEntryAttributeNormal : attributes;
    out.size = S_ISREG(status.stx_mode) ? status.stx_size : 0;
    // stx_mask says which fields the file system really filled; stx_btime means nothing without
    // its bit.
    out.creation = timeOf((status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_ctime);
    out.lastAccess = timeOf(status.stx_atime);
    out.lastWrite = timeOf(status.stx_mtime);
    return true;
}

// utimensat takes the access time first and the write time second. Links are not followed, so for
// a link with a live target the new times do not show in reportedEntry, which reads the target.
bool setEntryTimes(const std::filesystem::path& path, const UTIL::ZAVTime& access, const UTIL::ZAVTime& write) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(access.seconds);
    times[0].tv_nsec = static_cast<long>(access.nanoseconds);
    times[1].tv_sec = static_cast<time_t>(write.seconds);
    times[1].tv_nsec = static_cast<long>(write.nanoseconds);
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

#endif

namespace {

#if defined(_WIN32)
/// Runs the POSIX program `command` with the POSIX names of the Windows paths `first` and `second` as its last
/// two arguments, through wine's start; false when this is not wine or the program fails.
bool runUnix(const std::string& command, const std::filesystem::path& first, const std::filesystem::path& second) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    // Looked up at run time because the export exists in wine alone; linking to it would keep the
    // program from starting on Windows itself.
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) {
        return false;
    }
    char* const firstName = unixName(std::filesystem::absolute(first).wstring().c_str());
    char* const secondName = unixName(std::filesystem::absolute(second).wstring().c_str());
    bool ran = false;
    if (firstName != nullptr && secondName != nullptr) {
        // The quotes keep a path with spaces as one argument, and /wait makes the program's exit
        // status come back through std::system.
        const std::string line = "start /wait /unix " + command + " \"" + firstName + "\" \"" + secondName + "\"";
        ran = std::system(line.c_str()) == 0;
    }
    HeapFree(GetProcessHeap(), 0, firstName);
    HeapFree(GetProcessHeap(), 0, secondName);
    return ran;
}
#endif

} // namespace

ScopedLink::ScopedLink(const std::filesystem::path& target, const std::filesystem::path& link, bool directory)
    : _link(link), _directory(directory), _made(false) {
#if defined(_WIN32)
    // The unprivileged flag lets a user without the right make links where the system allows it.
    const DWORD kind = directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
    const std::wstring from = std::filesystem::absolute(link).wstring();
    // A relative target would be resolved from the link's directory rather than the current one,
    // hence the absolute name.
    const std::wstring to = std::filesystem::absolute(target).wstring();
    _made = (CreateSymbolicLinkW(from.c_str(), to.c_str(), kind | 0x2) != 0 ||
             CreateSymbolicLinkW(from.c_str(), to.c_str(), kind) != 0) &&
            GetFileAttributesW(from.c_str()) != INVALID_FILE_ATTRIBUTES;
    // Wine reports success and makes nothing: the link is made as a POSIX one, by ln.
    _made = _made || (runUnix("/bin/ln -s", target, link) &&
                      GetFileAttributesW(from.c_str()) != INVALID_FILE_ATTRIBUTES);
#else
    // The error_code overloads turn a refusal into made() == false instead of an exception.
    std::error_code error;
    if (directory) {
        std::filesystem::create_directory_symlink(target, link, error);
    } else {
        std::filesystem::create_symlink(target, link, error);
    }
    _made = !error;
#endif
}

// Does nothing for a link that was not made, so an entry that already stood at that path is left
// alone.
ScopedLink::~ScopedLink() {
    if (!_made) {
        return;
    }
#if defined(_WIN32)
    // Under wine the link goes by rm: wine's own removal of a POSIX link removes what it points to.
    if (!runUnix("/bin/rm -f --", _link, _link)) {
        const std::wstring name = std::filesystem::absolute(_link).wstring();
        // Windows removes a directory link with RemoveDirectoryW and a file link with DeleteFileW,
        // which is why _directory is kept.
        _directory ? RemoveDirectoryW(name.c_str()) : DeleteFileW(name.c_str());
    }
#else
    // The overload that cannot throw for a file system error suits a destructor; remove takes the
    // link itself, not its target.
    std::error_code ignored;
    std::filesystem::remove(_link, ignored);
#endif
}

std::filesystem::path wideTimeDirectory() {
    std::error_code error;
    const std::filesystem::path shm("/dev/shm");
    // Absolute, so that the Windows build names its drive.
    return std::filesystem::is_directory(shm, error) ? std::filesystem::absolute(shm) : std::filesystem::path();
}

} // namespace zavtest
