// ZAVFileSystemLogic: the portable rules of the file-system layer as pure functions of explicit inputs
// (names, patterns, drive mapping, paths, times, mount table), so that both builds test the Windows forms.
#pragma once

#include "platform/ZAVFileSystem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace UTIL::fs {

// ---- Names ------------------------------------------------------------------------------------------------

/// The upper case of one UTF-16 unit by the simple upper-case mappings of the Basic Multilingual Plane, the
/// rule by which Windows compares file names. Units without a mapping (surrogates included) are returned.
unsigned short upcaseUnit(unsigned short unit);

/// The UTF-16 form of a file name's bytes. Well-formed UTF-8 is decoded; each byte that does not begin a
/// well-formed sequence becomes the lone low surrogate U+DC00 + byte (U+DC80..U+DCFF), so no name is lost.
Text16 decodeFileName(const std::string& bytes);
/// The same for `size` bytes at `bytes`, written into `name` (its storage is reused).
void decodeFileName(const char* bytes, std::size_t size, Text16& name);

/// The bytes of a UTF-16 file name: the inverse of decodeFileName (U+DC80..U+DCFF give back their byte).
/// False, with `bytes` unchanged, for a zero unit or a lone surrogate outside U+DC80..U+DCFF.
bool encodeFileName(const Text16& name, std::string& bytes);

/// The Win32 error number Windows gives where POSIX gives `error` (an errno value of <cerrno>): ENOENT 2,
/// ENOTDIR 3, EACCES/EPERM/EROFS 5, ENAMETOOLONG 206, ELOOP 1921, ...; kErrorGenFailure for the rest.
std::uint32_t win32ErrorFromErrno(int error);

// ---- Patterns ---------------------------------------------------------------------------------------------

/// The last part of a FindFirstFile pattern, compiled by Windows' rules: case-insensitive (upcaseUnit), `*`
/// any run, `?` one unit or none before a dot or the end, `*.*` every name, a `*` before a dot stops at the
/// name's last dot, a dot before `*`, `?` or the end also matches the end of the name (so `*.` matches only
/// names without a dot). The characters < > " act as the matching wildcards of the system, as on Windows.
class NamePattern {
public:
    /// Compiles `pattern` (no separators; a pattern text that holds none of * ? < > " matches one name).
    explicit NamePattern(const Text16& pattern);
    /// True when `name` matches.
    bool matches(const Text16& name) const;

private:
    /// The forms that are matched without the general search: every name, one name, a star and a tail.
    enum class Shape { Any, Literal, StarTail, General };
    bool matchesFrom(const Text16& name, std::size_t lastDot, std::size_t token, std::size_t unit,
                     std::vector<unsigned char>& memo) const;

    std::vector<std::uint32_t> _tokens; // upper-cased units, or one of the wildcard tokens above 0xFFFF
    Shape _shape = Shape::General;
};

// ---- Drive mapping and paths ------------------------------------------------------------------------------

/// Directories of the drive letters A..Z: an absolute POSIX directory without trailing slash ("/" for the
/// file system's root), or empty for an unmapped letter.
struct DriveMap {
    std::array<std::string, 26> directories;
};

/// The drive map read through `lookup` (getenv-shaped): ZAV_DRIVE_A .. ZAV_DRIVE_Z, upper-case letter, value
/// an absolute POSIX directory. Z: is "/" when ZAV_DRIVE_Z is not set; a value that is empty or not
/// absolute leaves its letter unmapped.
DriveMap driveMapFrom(const std::function<const char*(const char*)>& lookup);

/// An absolute Windows path: its drive and its components after "." and ".." were applied.
struct WindowsPath {
    char drive = 0;                 ///< 'A'..'Z'
    std::vector<Text16> components; ///< none empty, none "." or ".."
    bool trailingSeparator = false; ///< the text ended with a separator (it names a directory)
};

/// Resolves `path` (either separator) as Windows does: C:\x absolute, \x on the current directory's drive,
/// C:x and x relative (to the current directory on its drive, else to the drive's root); runs of separators
/// collapse; ".." never climbs above the drive root; a component loses one final period (a.\x is a\x), and
/// the last one, when no separator follows, every trailing period and space. `currentDirectory` is in the
/// form getCurrentDirectory gives; it is only read for a path that needs it. The prefix \\?\ is accepted
/// before a drive path. Errors: kErrorPathNotFound for an empty path or an unusable current directory,
/// kErrorBadNetPath for a UNC path, kErrorInvalidName for a bad drive letter or a component holding a
/// character Windows refuses in names (control characters and < > : " | * ?).
std::uint32_t resolveWindowsPath(const Text16& path, const Text16& currentDirectory, WindowsPath& resolved);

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

// ---- Times ------------------------------------------------------------------------------------------------

/// FILETIME ticks per second and the ticks from 1601-01-01 to 1970-01-01.
inline constexpr std::uint64_t kTicksPerSecond = 10000000u;
inline constexpr std::uint64_t kUnixEpochTicks = 116444736000000000u;

/// The FileTime of a POSIX time (seconds since 1970 and nanoseconds); instants before 1601 give 0.
FileTime fileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds);

/// The POSIX seconds (rounded down) of `time`.
std::int64_t unixSecondsFromFileTime(const FileTime& time);

/// `time` moved by `offsetSeconds`; kErrorInvalidParameter when the result leaves 0..2^63-1 ticks.
std::uint32_t shiftFileTime(const FileTime& time, std::int64_t offsetSeconds, FileTime& shifted);

/// FileTimeToSystemTime as arithmetic: proleptic Gregorian calendar fields of `time`.
/// kErrorInvalidParameter for ticks at or above 2^63.
std::uint32_t splitFileTime(const FileTime& time, SystemTime& fields);

/// SystemTimeToFileTime as arithmetic (dayOfWeek ignored); kErrorInvalidParameter for fields out of range
/// (year 1601..30827, month 1..12, a day of that month, hour < 24, minute and second < 60, ms < 1000).
std::uint32_t joinSystemTime(const SystemTime& fields, FileTime& time);

// ---- Volumes ----------------------------------------------------------------------------------------------

/// One line of /proc/self/mountinfo.
struct MountEntry {
    unsigned major = 0; ///< device number of the mounted file system
    unsigned minor = 0;
    std::string mountPoint; ///< unescaped (\040 is a space)
    std::string fsType;
    std::string source;
};

/// Parses one mountinfo line; false when it is not one.
bool parseMountInfoLine(const std::string& line, MountEntry& entry);

/// The entry whose mount point holds the absolute `path` most closely (the last of equal mount points, the
/// one mounted on top); null when none does.
const MountEntry* mountFor(const std::vector<MountEntry>& mounts, const std::string& path);

/// The kDrive... number of a file system type: network ones kDriveRemote, iso9660 and udf kDriveCdrom, tmpfs
/// and ramfs kDriveRamdisk, any other kDriveRemovable on a removable device, else kDriveFixed.
std::uint32_t driveTypeForFileSystem(const std::string& fsType, bool removableDevice);

/// A 32-bit serial number from a file system's UUID text or a serial file's line: 8 hex digits (FAT's
/// ABCD-1234) as they stand, 16 (NTFS) their last 8, 32 (a UUID) their first 8; dashes ignored.
bool serialFromText(const std::string& text, std::uint32_t& serial);

/// Undoes udev's \xHH escapes of /dev/disk/by-label names.
std::string unescapeDeviceName(const std::string& name);

/// The label held by a label file: its first line, decoded as a file name is.
Text16 labelFromFileText(const std::string& text);

} // namespace UTIL::fs
