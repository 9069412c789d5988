// ZAVWindowsPaths: Windows paths and the drive mapping that places them on POSIX: the letters' directories,
// the resolution of a path as Windows resolves it, its POSIX form and back, and the Win32 numbers of errno.
#pragma once

#include "platform/ZAVFileSystem.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace UTIL::fs {

/// The Win32 error number Windows gives where POSIX gives `error` (an errno value of <cerrno>): ENOENT 2,
/// ENOTDIR 3, EACCES/EPERM/EROFS 5, ENAMETOOLONG 206, ELOOP 1921, ...; kErrorGenFailure for the rest.
std::uint32_t win32ErrorFromErrno(int error);

/// Directories of the drive letters A..Z: an absolute POSIX directory without trailing slash ("/" for the
/// file system's root), or empty for an unmapped letter.
struct DriveMap {
    std::array<std::string, 26> directories;
};

/// The drive map read through `lookup` (getenv-shaped): ZAV_DRIVE_A .. ZAV_DRIVE_Z, upper-case letter, value
/// an absolute POSIX directory. Z: is "/" when ZAV_DRIVE_Z is not set; a value that is empty or not
/// absolute leaves its letter unmapped.
DriveMap driveMapFrom(const std::function<const char*(const char*)>& lookup);

/// True when the POSIX `directory` is `path` itself or one of its parents.
bool holdsPath(const std::string& directory, const std::string& path);

/// How a Windows path starts: the part before its components. The one parse of a path's prefix.
struct PathRoot {
    std::uint32_t error = kErrorSuccess; ///< kErrorPathNotFound, kErrorBadNetPath or kErrorInvalidName
    std::size_t start = 0;               ///< where the components start (after \\?\ and C:)
    char drive = 0;                      ///< 'A'..'Z' when the path names its drive
    bool relative = true;                ///< no separator before the components
    bool verbatim = false;               ///< \\?\ before the drive: the rest is taken as it stands
    /// Whether resolving needs the current directory: for its drive or its components.
    bool needsCurrentDirectory() const { return error == kErrorSuccess && (drive == 0 || relative); }
};

/// The prefix of `path`: \\?\ or \\.\ before a drive path is skipped (\\?\ makes the path verbatim) (\\?\UNC\ is a network path), \\x is a
/// UNC path (kErrorBadNetPath), C: names the drive, a separator makes the rest absolute.
PathRoot parsePathRoot(const Text16& path);

/// An absolute Windows path: its drive and its components after "." and ".." were applied.
struct WindowsPath {
    char drive = 0;                 ///< 'A'..'Z'
    std::vector<Text16> components; ///< none empty, none "." or ".."
    bool trailingSeparator = false; ///< the text ended with a separator (it names a directory)
    bool verbatim = false;          ///< given after \\?\: its components stand as they were spelled
    bool device = false;            ///< the last component is a DOS device name (CON, NUL, COM1, ...)
};

/// The longest path that Windows takes after \\?\, in UTF-16 units, the prefix included.
inline constexpr std::size_t kMaxVerbatimPath = 32767;

/// Whether `name` is one of the DOS device names that Windows reserves in every directory of an ordinary
/// path: CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, in any case, whatever follows a first period ("nul.txt",
/// "aux.tar.gz"), spaces before that period or the end aside ("nul .txt").
bool isDosDeviceName(const Text16& name);

/// Resolves `path` (either separator) as Windows does: C:\x absolute, \x on the current directory's drive,
/// C:x and x relative (to the current directory on its drive, else to the drive's root); runs of separators
/// collapse; ".." never climbs above the drive root; a component loses one final period (a.\x is a\x), and
/// the last one, when no separator follows, every trailing period and space. `currentDirectory` is in the
/// form getCurrentDirectory gives; it is only read for a path that needs it. The prefix \\?\ is accepted
/// before a drive path. Errors: kErrorPathNotFound for an empty path or an unusable current directory,
/// kErrorBadNetPath for a UNC path, kErrorInvalidName for a bad drive letter or a component holding a
/// character Windows refuses in names (control characters and < > : " | * ?).
/// After \\?\ the path is verbatim: only a backslash separates, nothing is trimmed, "." and ".." are not
/// applied, and an empty, "." or ".." component, a slash, a path relative to its drive (\\?\C:x) and a
/// refused character are kErrorInvalidName; a path longer than kMaxVerbatimPath is kErrorFilenameTooLong.
/// An ordinary path whose last component is a DOS device name is marked `device`.
std::uint32_t resolveWindowsPath(const Text16& path, const Text16& currentDirectory, WindowsPath& resolved);
/// The same for a path whose prefix parsePathRoot gave as `root`.
std::uint32_t resolveWindowsPath(const Text16& path, const PathRoot& root, const Text16& currentDirectory,
                                 WindowsPath& resolved);

/// The POSIX path of `path` on `map`: the drive's directory, then the components' bytes (encodeFileName)
/// joined by slashes, then a slash when `path` has a trailing separator. kErrorPathNotFound for an unmapped
/// drive, kErrorInvalidName for a component that has no byte form.
std::uint32_t posixPathFor(const WindowsPath& path, const DriveMap& map, std::string& posix);

/// The POSIX path of `path` in one pass, for a drive path in its plain form: C:\ then components each
/// ended by one separator (either kind) or the end, none empty, "." or "..", none ending in a period or a
/// space, none holding a unit that Windows refuses or that has no byte form. For such a path the result is
/// the text that resolveWindowsPath and posixPathFor give, without the current directory; `lastStart` and
/// `lastSize` place the last component's bytes in `posix` (size 0 for the drive's root). False, with
/// `posix` unspecified, for any other path or an unmapped drive: the general route then decides.
bool directPosixPathFor(const unsigned short* path, const DriveMap& map, std::string& posix,
                        std::size_t& lastStart, std::size_t& lastSize);

/// The Windows form of the absolute POSIX directory `directory` under the drive whose directory holds it,
/// the longest one winning (the earliest letter on a tie); a trailing backslash only at the drive root.
/// kErrorPathNotFound when no drive holds it.
std::uint32_t windowsPathForDirectory(const std::string& directory, const DriveMap& map, Text16& windowsPath);

/// Splits a FindFirstFile pattern at its last separator: `directory` keeps that separator (C:\dir\), or is
/// the drive part (C:), or is "." for a pattern without either; `mask` is the rest, possibly empty.
void splitPattern(const Text16& pattern, Text16& directory, Text16& mask);

} // namespace UTIL::fs
