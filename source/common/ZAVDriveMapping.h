// SPDX-License-Identifier: Apache-2.0
// ZAVDriveMapping: Windows paths on POSIX, for the library, the host and the tool alike. Drive letters map to
// directories (ZAV_DRIVE_A..Z, Z: the root unless set); a path is resolved as Windows resolves it (its drive,
// "." and "..", C:name on the current directory) and placed in its drive's directory, and a directory is
// named back under the drive that holds it.
#pragma once

#include "ZAVFileNameCodec.h"
#include "ZAVWin32Errors.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h> // environ
#endif

namespace zav {

/// The units that build paths; the rules look at ASCII units only.
namespace paths {

inline constexpr unsigned short kBackslash = '\\';
inline constexpr unsigned short kSlash = '/';
inline constexpr unsigned short kDot = '.';

inline bool isSeparator(unsigned short unit) {
    return unit == kBackslash || unit == kSlash;
}

inline bool isAsciiLetter(unsigned short unit) {
    return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
}

inline char upperLetter(unsigned short unit) {
    return static_cast<char>(unit >= 'a' ? unit - ('a' - 'A') : unit);
}

} // namespace paths

/// Directories of the drive letters A..Z: an absolute POSIX directory without trailing slash ("/" for the
/// file system's root), or empty for an unmapped letter.
struct DriveMap {
    std::array<std::string, 26> directories;
};

/// The name of the environment variable that maps a drive, less its letter: ZAV_DRIVE_A .. ZAV_DRIVE_Z.
inline constexpr char kDriveVariablePrefix[] = "ZAV_DRIVE_";

/// The drive (0 for A .. 25 for Z) that the environment entry `entry` ("NAME=value") maps, `value` then
/// set to its value; -1 for an entry of any other name (the letter is upper-case).
inline int driveOfEnvironmentEntry(const char* entry, const char*& value) {
    constexpr std::size_t kPrefixLength = sizeof kDriveVariablePrefix - 1;
    for (std::size_t i = 0; i < kPrefixLength; ++i) {
        if (entry[i] != kDriveVariablePrefix[i]) {
            return -1; // also at the end of a shorter entry, where the prefix has no zero
        }
    }
    const char letter = entry[kPrefixLength];
    if (letter < 'A' || letter > 'Z' || entry[kPrefixLength + 1] != '=') {
        return -1;
    }
    value = entry + kPrefixLength + 2;
    return letter - 'A';
}

/// The drive map of the environment block `environment` (the form of `environ`: "NAME=value" entries up to
/// a null pointer; null for an empty environment), read in one pass. The value of a drive's variable is an
/// absolute POSIX directory; of two entries of one name the first counts, as getenv takes it. Z: is "/"
/// when ZAV_DRIVE_Z is not set; a value that is empty or not absolute leaves its letter unmapped.
/// `driveEntries`, when given, receives the index of each entry that counted.
inline DriveMap driveMapOf(char* const* environment, std::vector<std::size_t>* driveEntries = nullptr) {
    std::array<const char*, 26> values{};
    for (std::size_t i = 0; environment != nullptr && environment[i] != nullptr; ++i) {
        const char* value = nullptr;
        const int drive = driveOfEnvironmentEntry(environment[i], value);
        if (drive >= 0 && values[static_cast<std::size_t>(drive)] == nullptr) {
            values[static_cast<std::size_t>(drive)] = value;
            if (driveEntries != nullptr) {
                driveEntries->push_back(i);
            }
        }
    }
    DriveMap map;
    for (std::size_t letter = 0; letter < values.size(); ++letter) {
        const char* const value = values[letter];
        if (value == nullptr) {
            if (letter == 'Z' - 'A') {
                map.directories[letter] = "/";
            }
            continue;
        }
        std::string directory = value;
        if (directory.empty() || directory[0] != '/') {
            continue;
        }
        while (directory.size() > 1 && directory.back() == '/') {
            directory.pop_back();
        }
        map.directories[letter] = std::move(directory);
    }
    return map;
}

/// True when the POSIX `directory` is `path` itself or one of its parents.
inline bool holdsPath(const std::string& directory, const std::string& path) {
    if (directory == "/") {
        return !path.empty() && path[0] == '/';
    }
    return path.compare(0, directory.size(), directory) == 0 &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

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

/// The prefix of `path`: \\?\ or \\.\ before a drive path is skipped (\\?\ makes the path verbatim;
/// \\?\UNC\ is a network path), \\x is a UNC path (kErrorBadNetPath), C: names the drive, a separator makes
/// the rest absolute.
inline PathRoot parsePathRoot(const Text16& text) {
    PathRoot root;
    if (text.empty()) {
        root.error = kErrorPathNotFound;
        return root;
    }
    std::size_t at = 0;
    // \\?\C:\x and \\.\C:\x name the same file as C:\x here; \\?\UNC\ is a network path.
    if (text.size() >= 4 && paths::isSeparator(text[0]) && paths::isSeparator(text[1]) &&
        (text[2] == '?' || text[2] == paths::kDot) && paths::isSeparator(text[3])) {
        at = 4;
        root.verbatim = text[2] == '?';
        if (text.size() < at + 2 || text[at + 1] != ':') {
            root.error = text.size() >= at + 3 && upcaseUnit(text[at]) == 'U' &&
                                 upcaseUnit(text[at + 1]) == 'N' && upcaseUnit(text[at + 2]) == 'C'
                             ? kErrorBadNetPath
                             : kErrorInvalidName;
            return root;
        }
    } else if (text.size() >= 2 && paths::isSeparator(text[0]) && paths::isSeparator(text[1])) {
        root.error = kErrorBadNetPath;
        return root;
    }
    root.start = at;
    if (text.size() >= at + 2 && text[at + 1] == ':') {
        if (!paths::isAsciiLetter(text[at])) {
            root.error = kErrorInvalidName;
            return root;
        }
        root.drive = paths::upperLetter(text[at]);
        root.start = at + 2;
        root.relative = !(text.size() > at + 2 && paths::isSeparator(text[at + 2]));
    } else if (paths::isSeparator(text[at])) {
        root.relative = false;
    }
    return root;
}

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
inline bool isDosDeviceName(const Text16& name) {
    std::size_t end = name.find(paths::kDot);
    if (end == Text16::npos) {
        end = name.size();
    }
    while (end > 0 && name[end - 1] == ' ') {
        --end;
    }
    if (end != 3 && end != 4) {
        return false;
    }
    char base[4] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        if (name[i] >= 0x80) {
            return false;
        }
        base[i] = paths::upperLetter(name[i]);
    }
    const std::string stem(base, 3);
    if (end == 3) {
        return stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL";
    }
    return (stem == "COM" || stem == "LPT") && name[3] >= '1' && name[3] <= '9';
}

namespace paths {

// Where the current directory places a path: its drive, for a path without one, and for a relative path on
// that drive the components it starts from.
inline std::uint32_t startFromCurrentDirectory(const PathRoot& root, const Text16& currentDirectory,
                                               WindowsPath& result) {
    const bool wellFormed = currentDirectory.size() >= 3 && isAsciiLetter(currentDirectory[0]) &&
                            currentDirectory[1] == ':' && isSeparator(currentDirectory[2]);
    const char currentDrive = wellFormed ? upperLetter(currentDirectory[0]) : 0;
    if (root.drive == 0) {
        if (!wellFormed) {
            return kErrorPathNotFound;
        }
        result.drive = currentDrive;
    }
    if (!root.relative || currentDrive != result.drive) {
        return kErrorSuccess;
    }
    for (std::size_t i = 3; i <= currentDirectory.size(); ++i) {
        if (i == currentDirectory.size() || isSeparator(currentDirectory[i])) {
            continue;
        }
        std::size_t end = i;
        while (end < currentDirectory.size() && !isSeparator(currentDirectory[end])) {
            ++end;
        }
        result.components.push_back(currentDirectory.substr(i, end - i));
        i = end;
    }
    return kErrorSuccess;
}

// Windows trims names: one period that ends a component goes (a.\x is a\x; three periods or more stay), and
// the last component, unless a separator follows it, loses every trailing period and space. False when
// nothing is left of it.
inline bool trimComponent(Text16& component, bool last) {
    if (component.size() >= 2 && component.back() == kDot && component[component.size() - 2] != kDot) {
        component.pop_back();
    }
    if (last) {
        while (!component.empty() && (component.back() == kDot || component.back() == ' ')) {
            component.pop_back();
        }
    }
    return !component.empty();
}

inline bool holdsRefusedUnit(const Text16& component) {
    for (const unsigned short unit : component) {
        if (unit < 0x20 || unit == '<' || unit == '>' || unit == ':' || unit == '"' || unit == '|' ||
            unit == '*' || unit == '?') {
            return true;
        }
    }
    return false;
}

// Applies the components of `text` from `at` on to `result`: "." stays, ".." goes up while there is a
// component to leave.
inline std::uint32_t applyComponents(const Text16& text, std::size_t at, WindowsPath& result) {
    while (at < text.size()) {
        if (isSeparator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !isSeparator(text[end])) {
            ++end;
        }
        Text16 component = text.substr(at, end - at);
        at = end;
        if (component.size() == 1 && component[0] == kDot) {
            continue;
        }
        if (component.size() == 2 && component[0] == kDot && component[1] == kDot) {
            if (!result.components.empty()) {
                result.components.pop_back();
            }
            continue;
        }
        if (!trimComponent(component, at == text.size())) {
            continue;
        }
        if (holdsRefusedUnit(component)) {
            return kErrorInvalidName;
        }
        result.components.push_back(std::move(component));
    }
    return kErrorSuccess;
}

// The components of a path given after \\?\, which Windows passes on as they stand: a backslash between
// them, none empty (a trailing backslash aside), none "." or "..", no slash and no refused character in any.
inline std::uint32_t verbatimComponents(const Text16& text, std::size_t at, WindowsPath& result) {
    if (at < text.size() && text[at] == kBackslash) {
        ++at;
    }
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && text[end] != kBackslash) {
            ++end;
        }
        Text16 component = text.substr(at, end - at);
        const bool dots = component.size() <= 2 && component.find_first_not_of(kDot) == Text16::npos;
        if (dots || component.find(kSlash) != Text16::npos || holdsRefusedUnit(component)) {
            return kErrorInvalidName; // an empty component too: it consists of no units but periods
        }
        result.components.push_back(std::move(component));
        at = end + 1;
    }
    return kErrorSuccess;
}

} // namespace paths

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
/// This form takes the prefix that parsePathRoot gave as `root`.
inline std::uint32_t resolveWindowsPath(const Text16& path, const PathRoot& root,
                                        const Text16& currentDirectory, WindowsPath& resolved) {
    if (root.error != kErrorSuccess) {
        return root.error;
    }
    if (root.verbatim) {
        if (path.size() > kMaxVerbatimPath) {
            return kErrorFilenameTooLong;
        }
        if (root.relative) {
            return kErrorInvalidName; // a verbatim path has no current directory to start from
        }
        WindowsPath result;
        result.drive = root.drive;
        result.verbatim = true;
        const std::uint32_t error = paths::verbatimComponents(path, root.start, result);
        if (error != kErrorSuccess) {
            return error;
        }
        result.trailingSeparator = path.size() > root.start + 1 && path.back() == paths::kBackslash;
        resolved = std::move(result);
        return kErrorSuccess;
    }
    WindowsPath result;
    result.drive = root.drive;
    if (root.needsCurrentDirectory()) {
        const std::uint32_t error = paths::startFromCurrentDirectory(root, currentDirectory, result);
        if (error != kErrorSuccess) {
            return error;
        }
    }
    const std::uint32_t error = paths::applyComponents(path, root.start, result);
    if (error != kErrorSuccess) {
        return error;
    }
    result.trailingSeparator = path.size() > root.start && paths::isSeparator(path.back());
    result.device =
        !result.trailingSeparator && !result.components.empty() && isDosDeviceName(result.components.back());
    resolved = std::move(result);
    return kErrorSuccess;
}

/// This form parses the prefix itself.
inline std::uint32_t resolveWindowsPath(const Text16& path, const Text16& currentDirectory,
                                        WindowsPath& resolved) {
    return resolveWindowsPath(path, parsePathRoot(path), currentDirectory, resolved);
}

/// The POSIX path of `path` on `map`: the drive's directory, then the components' bytes (encodeFileName)
/// joined by slashes, then a slash when `path` has a trailing separator. kErrorPathNotFound for an unmapped
/// drive, kErrorInvalidName for a component that has no byte form.
inline std::uint32_t posixPathFor(const WindowsPath& path, const DriveMap& map, std::string& posix) {
    if (path.drive < 'A' || path.drive > 'Z') {
        return kErrorPathNotFound;
    }
    const std::string& directory = map.directories[static_cast<std::size_t>(path.drive - 'A')];
    if (directory.empty()) {
        return kErrorPathNotFound;
    }
    std::size_t room = directory.size() + 1;
    for (const Text16& component : path.components) {
        room += component.size() + 1;
    }
    std::string result;
    result.reserve(room);
    result = directory;
    for (const Text16& component : path.components) {
        if (result.back() != '/') {
            result.push_back('/');
        }
        const std::size_t start = result.size();
        if (!appendFileNameBytes(component, result) || result.find('/', start) != std::string::npos) {
            return kErrorInvalidName;
        }
    }
    if (path.trailingSeparator && !path.components.empty()) {
        result.push_back('/');
    }
    posix = std::move(result);
    return kErrorSuccess;
}

/// The Windows form of the absolute POSIX directory `directory` under the drive whose directory holds it,
/// the longest one winning (the earliest letter on a tie); a trailing backslash only at the drive root.
/// kErrorPathNotFound when no drive holds it.
inline std::uint32_t windowsPathForDirectory(const std::string& directory, const DriveMap& map,
                                             Text16& windowsPath) {
    int best = -1;
    for (int letter = 0; letter < 26; ++letter) {
        const std::string& mapped = map.directories[static_cast<std::size_t>(letter)];
        if (mapped.empty() || !holdsPath(mapped, directory)) {
            continue;
        }
        if (best < 0 || mapped.size() > map.directories[static_cast<std::size_t>(best)].size()) {
            best = letter;
        }
    }
    if (best < 0) {
        return kErrorPathNotFound;
    }
    const std::string& mapped = map.directories[static_cast<std::size_t>(best)];
    std::string rest = directory.substr(mapped == "/" ? 1 : mapped.size());
    while (!rest.empty() && rest.front() == '/') {
        rest.erase(0, 1);
    }
    while (!rest.empty() && rest.back() == '/') {
        rest.pop_back();
    }
    Text16 result;
    result.push_back(static_cast<unsigned short>('A' + best));
    result.push_back(':');
    result.push_back(paths::kBackslash);
    result += decodeDiskPath(rest);
    windowsPath = std::move(result);
    return kErrorSuccess;
}

/// The absolute POSIX path `native` with "." and ".." applied to its text and runs of slashes made one, as
/// a Windows path's components are resolved (".." stops at "/"); a trailing slash is kept.
inline std::string normalizedNativePath(const std::string& native) {
    std::vector<std::string> components;
    for (std::size_t at = 0; at < native.size();) {
        const std::size_t end = std::min(native.find('/', at), native.size());
        const std::string component = native.substr(at, end - at);
        at = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            if (!components.empty()) {
                components.pop_back();
            }
            continue;
        }
        components.push_back(component);
    }
    std::string result;
    for (const std::string& component : components) {
        result += '/';
        result += component;
    }
    if (result.empty() || (native.back() == '/' && !components.empty())) {
        result += '/';
    }
    return result;
}

/// The UTF-8 Windows form of the absolute POSIX path `native` (normalizedNativePath) under the drive whose
/// directory holds it (windowsPathForDirectory), with its trailing separator; kErrorPathNotFound when no
/// drive holds it or `native` is not absolute. Each component is the Windows form of its bytes as a listing
/// gives it (decodeDiskName), carried by encodeWindowsText: `dot.`, `a\b` and `a:b` name those entries.
inline std::uint32_t windowsPathOfNative(const std::string& native, const DriveMap& map,
                                         std::string& windows) {
    if (native.empty() || native[0] != '/') {
        return kErrorPathNotFound;
    }
    std::string normalized = normalizedNativePath(native);
    const bool trailing = normalized.size() > 1 && normalized.back() == '/';
    if (trailing) {
        normalized.pop_back();
    }
    Text16 text;
    const std::uint32_t error = windowsPathForDirectory(normalized, map, text);
    if (error != kErrorSuccess) {
        return error;
    }
    if (trailing && text.back() != paths::kBackslash) {
        text.push_back(paths::kBackslash); // a drive's root has its backslash already
    }
    std::string bytes;
    if (!encodeWindowsText(text, bytes)) {
        return kErrorInvalidName;
    }
    windows = std::move(bytes);
    return kErrorSuccess;
}

/// The drive map of the process environment (driveMapOf).
inline DriveMap driveMapFromEnvironment() {
#if defined(_WIN32)
    return driveMapOf(_environ);
#else
    return driveMapOf(environ);
#endif
}

} // namespace zav
