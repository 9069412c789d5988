// SPDX-License-Identifier: Apache-2.0
// ZAVWin32Errors: the Win32 error numbers that the file-system layer and the shared drive mapping report,
// and the number Windows gives for each errno value.
#pragma once

#include <cerrno>
#include <cstdint>

namespace zav {

inline constexpr std::uint32_t kErrorSuccess = 0;
inline constexpr std::uint32_t kErrorFileNotFound = 2;      ///< ERROR_FILE_NOT_FOUND: no such entry
inline constexpr std::uint32_t kErrorPathNotFound = 3;      ///< ERROR_PATH_NOT_FOUND: a directory is missing
inline constexpr std::uint32_t kErrorTooManyOpenFiles = 4;  ///< ERROR_TOO_MANY_OPEN_FILES
inline constexpr std::uint32_t kErrorAccessDenied = 5;      ///< ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kErrorInvalidHandle = 6;     ///< ERROR_INVALID_HANDLE: no search open
inline constexpr std::uint32_t kErrorNotEnoughMemory = 8;   ///< ERROR_NOT_ENOUGH_MEMORY
inline constexpr std::uint32_t kErrorNoMoreFiles = 18;      ///< ERROR_NO_MORE_FILES: end of an enumeration
inline constexpr std::uint32_t kErrorNotReady = 21;         ///< ERROR_NOT_READY: drive without medium
inline constexpr std::uint32_t kErrorGenFailure = 31;       ///< ERROR_GEN_FAILURE: any other system failure
inline constexpr std::uint32_t kErrorBadNetPath = 53;       ///< ERROR_BAD_NETPATH: a UNC path not reached
inline constexpr std::uint32_t kErrorBadDevType = 66;       ///< ERROR_BAD_DEV_TYPE: a device, not a file
inline constexpr std::uint32_t kErrorInvalidParameter = 87; ///< ERROR_INVALID_PARAMETER
inline constexpr std::uint32_t kErrorInvalidName = 123;     ///< ERROR_INVALID_NAME: malformed path
inline constexpr std::uint32_t kErrorDirNotRoot = 144;      ///< ERROR_DIR_NOT_ROOT
inline constexpr std::uint32_t kErrorFilenameTooLong = 206; ///< ERROR_FILENAME_EXCED_RANGE
inline constexpr std::uint32_t kErrorDirectory = 267; ///< ERROR_DIRECTORY: a file where a directory must be
inline constexpr std::uint32_t kErrorCantResolveName = 1921; ///< ERROR_CANT_RESOLVE_FILENAME: link loop

/// The Win32 error number Windows gives where POSIX gives `error` (an errno value of <cerrno>): ENOENT 2,
/// ENOTDIR 3, EACCES/EPERM/EROFS 5, ENAMETOOLONG 206, ELOOP 1921, Linux's ENOMEDIUM (a drive without
/// medium) 21, ...; kErrorGenFailure for the rest.
inline std::uint32_t win32ErrorFromErrno(int error) {
#ifdef ENOMEDIUM
    if (error == ENOMEDIUM) {
        return kErrorNotReady;
    }
#endif
    switch (error) {
    case 0:
        return kErrorGenFailure; // a failure without a number is still a failure
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kErrorAccessDenied;
    case ENAMETOOLONG:
        return kErrorFilenameTooLong;
    case ELOOP:
        return kErrorCantResolveName;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    case EINVAL:
        return kErrorInvalidParameter;
    case EBADF:
        return kErrorInvalidHandle;
    default:
        return kErrorGenFailure;
    }
}

} // namespace zav
