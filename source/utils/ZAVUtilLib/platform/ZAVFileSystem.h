// SPDX-License-Identifier: Apache-2.0
// ZAVFileSystem: the file-system calls of the volume code, shaped like the Win32 calls they stand for.
//
// One backend is built per platform (ZAVFileSystemBackend.cpp chooses it): Win32/ZAVFileSystemWin32.inc calls
// the system, Posix/ZAVFileSystemPosix.inc stands in for it on POSIX (drive letters mapped to directories,
// see docs/linux-volumes.md).
//
// Error contract, for every function below that returns a `std::uint32_t` error:
// - the result is a Win32 error number: 0 (kErrorSuccess) on success, otherwise the number Windows gives
//   (the kError... constants of source/common/ZAVWin32Errors.h; other Win32 numbers may appear where they
//   apply);
// - outputs are written only on success; on failure they are left as they were;
// - kErrorNoMoreFiles from findNextFile is the end of an enumeration, not a failure of the system.
// No function throws except std::bad_alloc. Paths are UTF-16 (16-bit units), zero-terminated, in the Windows
// form (C:\dir\file; both separators accepted); a null path fails with kErrorInvalidParameter.
#pragma once

#include "ZAVWin32Errors.h"

#include <cstdint>
#include <memory>
#include <string>

namespace UTIL::fs {

/// UTF-16 text as the volume code holds it (unsigned short units).
using Text16 = std::basic_string<unsigned short>;

/// Drive types (the DRIVE_... numbers of GetDriveTypeW).
inline constexpr std::uint32_t kDriveUnknown = 0;
inline constexpr std::uint32_t kDriveNoRootDir = 1;
inline constexpr std::uint32_t kDriveRemovable = 2;
inline constexpr std::uint32_t kDriveFixed = 3;
inline constexpr std::uint32_t kDriveRemote = 4;
inline constexpr std::uint32_t kDriveCdrom = 5;
inline constexpr std::uint32_t kDriveRamdisk = 6;

/// File attributes (FILE_ATTRIBUTE_...).
inline constexpr std::uint32_t kAttributeReadOnly = 0x1;
inline constexpr std::uint32_t kAttributeHidden = 0x2;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeArchive = 0x20;
inline constexpr std::uint32_t kAttributeNormal = 0x80;
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;
/// INVALID_FILE_ATTRIBUTES: never a valid attribute set.
inline constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFFu;

/// A point in time as FILETIME counts it: 100-nanosecond ticks since 1601-01-01 00:00:00 (UTC unless a
/// function says local).
struct FileTime {
    std::uint64_t ticks = 0;
};

/// Calendar fields of a FileTime, as SYSTEMTIME holds them (month 1..12, dayOfWeek 0 = Sunday).
struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

/// What GetVolumeInformationW gives: the label (may be empty) and the 32-bit serial number.
struct VolumeInfo {
    Text16 label;
    std::uint32_t serialNumber = 0;
};

/// What GetFileAttributesExW(GetFileExInfoStandard) gives. Times are UTC.
struct FileAttributeData {
    std::uint32_t attributes = 0;
    FileTime creationTime;
    FileTime lastAccessTime;
    FileTime lastWriteTime;
    std::uint64_t fileSize = 0;
};

/// An instant at the precision the system keeps: seconds since 1970-01-01 00:00:00 UTC (rounded down, any
/// sign) and the nanoseconds past them (0..999,999,999). It holds every FILETIME and every POSIX time.
struct ExactTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
};

/// One entry of an enumeration (WIN32_FIND_DATAW): the bare name, no directory part.
struct FindData {
    std::uint32_t attributes = 0;
    FileTime lastWriteTime;
    std::uint64_t fileSize = 0;
    Text16 fileName;
    /// With FindDetail::Full, the three times at the system's own precision (a POSIX system's nanoseconds,
    /// Windows' 100-ns ticks); creation is the birth time where the file system keeps one, else the status
    /// change time.
    ExactTime creation;
    ExactTime lastAccess;
    ExactTime lastWrite;
};

/// What an enumeration gives besides each entry's name.
enum class FindDetail {
    Full,     ///< attributes, times and size too, as WIN32_FIND_DATAW holds them
    NameOnly, ///< the name; the other fields may stay zero (on POSIX: no status call per entry)
    Kind,     ///< the name and, in the attributes, kAttributeDirectory and kAttributeReparsePoint alone (on
              ///< POSIX from the directory read; a status call only for a link or an unknown type)
};

/// What a search has still to give (findBacklog).
struct FindBacklog {
    std::size_t entries = 0;
    std::size_t units = 0;
};

class FindHandle;
std::uint32_t findFirstFile(const unsigned short* pattern, FindHandle& handle, FindData& data,
                            FindDetail detail = FindDetail::Full);

/// Owns one search of findFirstFile; closes it when destroyed, reset or moved onto. Move-only. An empty
/// handle holds no search (INVALID_HANDLE_VALUE).
class FindHandle {
public:
    FindHandle() noexcept;
    FindHandle(FindHandle&& other) noexcept;
    FindHandle& operator=(FindHandle&& other) noexcept;
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle();

    /// True while a search is open.
    bool isOpen() const noexcept { return _state != nullptr; }
    /// Ends the search (FindClose); an empty handle stays empty.
    void reset() noexcept;

    /// The backend's search state; defined by each backend.
    struct State;

private:
    friend std::uint32_t findFirstFile(const unsigned short* pattern, FindHandle& handle, FindData& data,
                                       FindDetail detail);
    friend std::uint32_t findNextFile(FindHandle& handle, FindData& data);
    friend FindBacklog findBacklog(const FindHandle& handle) noexcept;
    std::unique_ptr<State> _state;
};

/// GetCurrentDirectoryW: the process current directory in the Windows form, with a trailing backslash only at
/// a drive root (C:\), whole whatever its length. The caller applies any buffer limit of its own.
std::uint32_t getCurrentDirectory(Text16& directory);

/// GetVolumeInformationW: label and serial number of the volume whose root directory name is `rootName`
/// ("C:\"). kErrorNotReady for a drive without medium; kErrorPathNotFound for a drive that does not exist.
std::uint32_t getVolumeInformation(const unsigned short* rootName, VolumeInfo& info);

/// GetDriveTypeW: the kDrive... number of the drive of `rootName` ("C:\"); null means the current
/// directory's drive. Never fails: kDriveNoRootDir for a drive that does not exist.
std::uint32_t getDriveType(const unsigned short* rootName);

/// GetFileAttributesW: the attributes of `path` (kAttributeDirectory for a directory).
std::uint32_t getFileAttributes(const unsigned short* path, std::uint32_t& attributes);

/// Whether `path` names a directory: getFileAttributes's directory attribute, which the POSIX backend can
/// often give from its directory index without the entry's status.
bool pathIsDirectory(const unsigned short* path);

/// GetFileAttributesExW with GetFileExInfoStandard: attributes, size and times (UTC) of `path`.
std::uint32_t getFileAttributesEx(const unsigned short* path, FileAttributeData& data);

/// FileTimeToLocalFileTime: `utc` in the local time of the process's time zone. (Win32 applies the offset in
/// force now; the POSIX backend the offset in force at that instant.)
std::uint32_t fileTimeToLocalFileTime(const FileTime& utc, FileTime& local);

/// FileTimeToSystemTime: the calendar fields of `time`; kErrorInvalidParameter for ticks at or above 2^63.
std::uint32_t fileTimeToSystemTime(const FileTime& time, SystemTime& fields);

/// FindFirstFileW: starts a search of the directory part of `pattern` for the names that match its last
/// part (wildcards * and ?, matched as Windows does) and gives the first entry; on success `handle` holds
/// the new search (any search it held is closed). kErrorFileNotFound when nothing matches,
/// kErrorPathNotFound when the directory or the drive does not exist, kErrorDirectory when the directory
/// part names a file.
/// With FindDetail::NameOnly the search fills in only the names (of this entry and of the ones findNextFile
/// gives), for callers that need nothing else.
std::uint32_t findFirstFile(const unsigned short* pattern, FindHandle& handle, FindData& data,
                            FindDetail detail);

/// FindNextFileW: the next entry of the search in `handle`; kErrorNoMoreFiles at the end (the handle stays
/// open), kErrorInvalidHandle for an empty handle.
std::uint32_t findNextFile(FindHandle& handle, FindData& data);

/// What a search that read its directory whole has still to give after the entry it gave last: the
/// entries and, at most, the units of their names. Both 0 where the search reads as it goes (a directory
/// in its own order, Windows' own search). A caller that copies the entries reserves its room by it.
FindBacklog findBacklog(const FindHandle& handle) noexcept;

/// FindClose: ends the search in `handle` (the same as handle.reset()).
inline void findClose(FindHandle& handle) noexcept {
    handle.reset();
}

/// Which system the linked backend runs on, for the few places (tests) where it matters.
enum class System { Posix, Windows, Wine };
/// The system of this process: Posix for the POSIX backend; Windows or Wine for the Win32 backend.
System currentSystem();

} // namespace UTIL::fs
