// ZAVFileSystemPosix: the POSIX stand-in for the Win32 file-system calls; drive letters map to directories.
// Only code for POSIX systems goes here; the portable rules live in ZAVFileSystemLogic.
#include "platform/ZAVFileSystem.h"
#include "platform/ZAVFileSystemLogic.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

namespace UTIL::fs {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const noexcept { closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

struct FreeDeleter {
    void operator()(char* text) const noexcept { std::free(text); }
};

constexpr const char* kLabelFile = ".zavlabel";
constexpr const char* kSerialFile = ".zavserial";

Text16 textOf(const unsigned short* text) {
    Text16 result;
    for (; *text != 0; ++text) {
        result.push_back(*text);
    }
    return result;
}

bool isSeparator(unsigned short unit) {
    return unit == '\\' || unit == '/';
}

bool isAsciiLetter(unsigned short unit) {
    return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
}

/// The drive map last built on this thread and the environment it was built from.
struct DriveMapCache {
    bool built = false;
    char** environment = nullptr; ///< `environ` then
    std::vector<char*> entries;   ///< its entry pointers, the closing null included
    std::vector<std::pair<std::size_t, std::string>> drives; ///< each ZAV_DRIVE_ entry read: index, text
    DriveMap map;
};

// Whether the environment is the one `cache` was built from: the same entries (setenv, putenv and unsetenv
// each change an entry pointer or the count), and the same text in each drive entry (a string given to
// putenv may be changed in place).
bool sameEnvironment(const DriveMapCache& cache) {
    char** const environment = environ;
    if (!cache.built || environment != cache.environment || environment == nullptr) {
        return false;
    }
    for (std::size_t i = 0;; ++i) {
        if (environment[i] != cache.entries[i]) {
            return false;
        }
        if (environment[i] == nullptr) {
            break;
        }
    }
    for (const auto& drive : cache.drives) {
        if (std::strcmp(environment[drive.first], drive.second.c_str()) != 0) {
            return false;
        }
    }
    return true;
}

// The drive map of the environment as it is now. Each call compares the environment with the one this
// thread last built the map from, and rebuilds the map only when they differ: a program may set a variable
// at any time, but most calls find nothing changed.
const DriveMap& environmentDriveMap() {
    thread_local DriveMapCache cache;
    if (sameEnvironment(cache)) {
        return cache.map;
    }
    // One pass over the environment finds every ZAV_DRIVE_<letter> (the first of a name, as getenv takes
    // it), where a getenv per letter would scan it 26 times.
    static constexpr char kPrefix[] = "ZAV_DRIVE_";
    constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
    char** const environment = environ;
    const char* values[26] = {};
    std::vector<char*> entries;
    std::vector<std::pair<std::size_t, std::string>> drives;
    for (std::size_t i = 0; environment != nullptr; ++i) {
        char* const text = environment[i];
        entries.push_back(text);
        if (text == nullptr) {
            break;
        }
        if (text[0] != 'Z' || std::strncmp(text, kPrefix, kPrefixLength) != 0) {
            continue;
        }
        const char letter = text[kPrefixLength];
        if (letter >= 'A' && letter <= 'Z' && text[kPrefixLength + 1] == '=' &&
            values[letter - 'A'] == nullptr) {
            values[letter - 'A'] = text + kPrefixLength + 2;
            drives.emplace_back(i, text);
        }
    }
    DriveMap map = driveMapFrom([&values](const char* name) -> const char* {
        // driveMapFrom asks only for ZAV_DRIVE_<letter>; any other name goes to getenv.
        std::size_t matched = 0;
        while (matched < kPrefixLength && name[matched] == kPrefix[matched]) {
            ++matched; // stops at the end of a shorter name, where the prefix has no zero
        }
        const char letter = matched == kPrefixLength ? name[kPrefixLength] : '\0';
        if (letter < 'A' || letter > 'Z' || name[kPrefixLength + 1] != '\0') {
            return std::getenv(name);
        }
        return values[letter - 'A'];
    });
    // Without an environment nothing is kept: there is no array to compare the next call with.
    cache.built = false;
    cache.environment = environment;
    cache.entries = std::move(entries);
    cache.drives = std::move(drives);
    cache.map = std::move(map);
    cache.built = environment != nullptr;
    return cache.map;
}

std::string canonicalPath(const std::string& path) {
    std::unique_ptr<char, FreeDeleter> resolved(realpath(path.c_str(), nullptr));
    return resolved ? std::string(resolved.get()) : path;
}

bool isDirectory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string parentOf(const std::string& path) {
    const std::string trimmed = withoutTrailingSlash(path);
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

std::uint32_t errorFromErrno(int error) {
    // ENOMEDIUM is Linux's own; the standard numbers are mapped by the portable rules.
    return error == ENOMEDIUM ? kErrorNotReady : win32ErrorFromErrno(error);
}

// A path on `drive` that is not there: a drive whose directory is missing has no medium; otherwise Windows
// tells a missing last component (file not found) from a missing directory on the way (path not found).
std::uint32_t missingError(const std::string& posix, char drive, const DriveMap& map) {
    if (!isDirectory(map.directories[static_cast<std::size_t>(drive - 'A')])) {
        return kErrorNotReady;
    }
    return isDirectory(parentOf(posix)) ? kErrorFileNotFound : kErrorPathNotFound;
}

std::uint32_t statError(int error, const std::string& posix, char drive, const DriveMap& map) {
    if (error == ENOENT) {
        return missingError(posix, drive, map);
    }
    return errorFromErrno(error);
}

std::uint32_t currentDirectoryOn(const DriveMap& map, Text16& directory) {
    std::unique_ptr<char, FreeDeleter> cwd(getcwd(nullptr, 0));
    if (!cwd) {
        return errorFromErrno(errno);
    }
    // getcwd gives the physical path: compare it with the drives' directories with their links resolved.
    DriveMap resolved = map;
    for (std::string& mapped : resolved.directories) {
        if (!mapped.empty()) {
            mapped = canonicalPath(mapped);
        }
    }
    if (windowsPathForDirectory(cwd.get(), resolved, directory) == kErrorSuccess) {
        return kErrorSuccess;
    }
    return windowsPathForDirectory(cwd.get(), map, directory);
}

bool sameIgnoringCase(const Text16& left, const Text16& right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (upcaseUnit(left[i]) != upcaseUnit(right[i])) {
            return false;
        }
    }
    return true;
}

// The bytes of the first entry of `directory` whose name equals `name` case-insensitively.
bool findIgnoringCase(const std::string& directory, const Text16& name, std::string& found) {
    DirPtr dir(opendir(directory.c_str()));
    if (!dir) {
        return false;
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (sameIgnoringCase(decodeFileName(entry->d_name), name)) {
            found = entry->d_name;
            return true;
        }
    }
    return false;
}

// Windows finds a name in any case. Where a component is not there as spelled, the entry of its directory
// that equals it case-insensitively is taken (the first one listed), as far as such entries go; a path
// that exists is kept as it is.
std::string matchCase(const WindowsPath& resolved, const DriveMap& map, const std::string& posix) {
    struct stat status {};
    if (lstat(withoutTrailingSlash(posix).c_str(), &status) == 0 || errno != ENOENT) {
        return posix;
    }
    std::string current = map.directories[static_cast<std::size_t>(resolved.drive - 'A')];
    bool matching = true;
    for (const Text16& component : resolved.components) {
        std::string bytes;
        if (!encodeFileName(component, bytes)) {
            return posix;
        }
        const std::string parent = current.back() == '/' ? current : current + "/";
        current = parent + bytes;
        if (!matching || lstat(current.c_str(), &status) == 0) {
            continue;
        }
        // Past a component that no entry matches, the rest stays as spelled: the caller's error shows there.
        matching = errno == ENOENT && findIgnoringCase(parent, component, bytes);
        current = parent + bytes;
    }
    if (resolved.trailingSeparator && !resolved.components.empty()) {
        current.push_back('/');
    }
    return current;
}

// The POSIX path of a Windows path, and the drive it is on.
// True unless `path` is a drive path with its root (C:\x), alone or after \\?\ or \\.\: only those resolve
// without the current directory.
bool needsCurrentDirectory(const Text16& path) {
    std::size_t at = 0;
    if (path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) &&
        (path[2] == '?' || path[2] == '.') && isSeparator(path[3])) {
        at = 4;
    }
    return !(path.size() >= at + 3 && isAsciiLetter(path[at]) && path[at + 1] == ':' &&
             isSeparator(path[at + 2]));
}

// The POSIX path of a Windows path as it is spelled, and the drive it is on.
std::uint32_t exactPosixPathOf(const Text16& path, const DriveMap& map, std::string& posix,
                               WindowsPath& resolved) {
    Text16 current;
    if (needsCurrentDirectory(path)) {
        currentDirectoryOn(map, current); // a failure shows in the resolution, which then needs it
    }
    const std::uint32_t error = resolveWindowsPath(path, current, resolved);
    if (error != kErrorSuccess) {
        return error;
    }
    return posixPathFor(resolved, map, posix);
}

// The POSIX path of a Windows path, and the drive it is on.
std::uint32_t posixPathOf(const Text16& path, const DriveMap& map, std::string& posix,
                          WindowsPath& resolved) {
    std::string exact;
    const std::uint32_t error = exactPosixPathOf(path, map, exact, resolved);
    if (error != kErrorSuccess) {
        return error;
    }
    posix = matchCase(resolved, map, exact);
    return kErrorSuccess;
}

// Dot files are hidden, as Wine shows them; "." and ".." are not.
bool isHiddenName(const char* name, std::size_t size) {
    return size > 1 && name[0] == '.' && !(size == 2 && name[1] == '.');
}

std::uint32_t attributesOf(const struct stat& status, bool hidden) {
    std::uint32_t attributes = 0;
    if (S_ISDIR(status.st_mode)) {
        attributes |= kAttributeDirectory;
    } else {
        if (S_ISREG(status.st_mode)) {
            attributes |= kAttributeArchive;
        }
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            attributes |= kAttributeReadOnly;
        }
    }
    if (hidden) {
        attributes |= kAttributeHidden;
    }
    return attributes == 0 ? kAttributeNormal : attributes;
}

FileTime timeOf(const struct timespec& time) {
    return fileTimeFromUnix(static_cast<std::int64_t>(time.tv_sec), static_cast<std::uint32_t>(time.tv_nsec));
}

// Whether the last component of a POSIX path (trailing slashes aside) is a hidden name.
bool lastComponentHidden(const std::string& posix) {
    std::size_t end = posix.size();
    while (end > 1 && posix[end - 1] == '/') {
        --end;
    }
    std::size_t start = end;
    while (start > 0 && posix[start - 1] != '/') {
        --start;
    }
    return isHiddenName(posix.data() + start, end - start);
}

// The status of the entry that `path` names, and whether its name is hidden.
std::uint32_t statPath(const unsigned short* path, struct stat& status, bool& hidden) {
    if (path == nullptr) {
        return kErrorInvalidParameter;
    }
    const DriveMap& map = environmentDriveMap();
    // A drive path in its plain form, spelled as the entry exists, takes one pass and one status call; any
    // other path, or one that the call does not find, takes the general route below.
    thread_local std::string direct;
    std::size_t lastStart = 0;
    std::size_t lastSize = 0;
    if (directPosixPathFor(path, map, direct, lastStart, lastSize) && stat(direct.c_str(), &status) == 0) {
        hidden = isHiddenName(direct.data() + lastStart, lastSize);
        return kErrorSuccess;
    }
    std::string posix;
    WindowsPath resolved;
    const std::uint32_t error = exactPosixPathOf(textOf(path), map, posix, resolved);
    if (error != kErrorSuccess) {
        return error;
    }
    // The path as spelled is tried first: one lookup in the common case; the search in any case only when
    // it is missing.
    if (stat(posix.c_str(), &status) != 0) {
        const int statErrno = errno;
        std::string matched = statErrno == ENOENT ? matchCase(resolved, map, posix) : posix;
        if (matched == posix) {
            return statError(statErrno, posix, resolved.drive, map);
        }
        posix = std::move(matched);
        if (stat(posix.c_str(), &status) != 0) {
            return statError(errno, posix, resolved.drive, map);
        }
    }
    hidden = !resolved.components.empty() && lastComponentHidden(posix);
    return kErrorSuccess;
}

// The drive letter of a root directory name (C:, C:\ or C:/); 0 for anything else.
char driveOfRootName(const Text16& root) {
    if (root.size() < 2 || root.size() > 3 || !isAsciiLetter(root[0]) || root[1] != ':' ||
        (root.size() == 3 && !isSeparator(root[2]))) {
        return 0;
    }
    return static_cast<char>(root[0] >= 'a' ? root[0] - ('a' - 'A') : root[0]);
}

std::vector<MountEntry> readMounts() {
    std::vector<MountEntry> mounts;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        MountEntry entry;
        if (parseMountInfoLine(line, entry)) {
            mounts.push_back(std::move(entry));
        }
    }
    return mounts;
}

bool readFirstLine(const std::string& path, std::string& line) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    line = text.str();
    const std::size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos) {
        line.erase(end);
    }
    return true;
}

// The name of the /dev/disk/<kind>/ link that leads to the block device `device`, if any.
bool deviceLinkName(const char* kind, dev_t device, std::string& name) {
    const std::string directory = std::string("/dev/disk/") + kind;
    DirPtr dir(opendir(directory.c_str()));
    if (!dir) {
        return false;
    }
    while (const dirent* entry = readdir(dir.get())) {
        struct stat status {};
        const std::string link = directory + "/" + entry->d_name;
        if (entry->d_name[0] != '.' && stat(link.c_str(), &status) == 0 && S_ISBLK(status.st_mode) &&
            status.st_rdev == device) {
            name = unescapeDeviceName(entry->d_name);
            return true;
        }
    }
    return false;
}

bool removableDevice(unsigned major, unsigned minor) {
    if (major == 0) {
        return false; // a virtual file system has no block device
    }
    const std::string base = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    std::string flag;
    // A partition has no flag of its own; its disk, the directory above, has it.
    if (!readFirstLine(base + "/removable", flag) && !readFirstLine(base + "/../removable", flag)) {
        return false;
    }
    return flag == "1";
}

} // namespace

// ---- Search handle ----

struct FindHandle::State {
    DirPtr dir;
    NamePattern pattern;
    bool atDriveRoot = false;
    FindDetail detail = FindDetail::Full;
    Text16 name; ///< the entry being tested, its storage reused from entry to entry

    State(DirPtr directory, NamePattern mask, bool root, FindDetail what)
        : dir(std::move(directory)), pattern(std::move(mask)), atDriveRoot(root), detail(what) {}
};

FindHandle::FindHandle() noexcept = default;
FindHandle::FindHandle(FindHandle&& other) noexcept = default;
FindHandle& FindHandle::operator=(FindHandle&& other) noexcept = default;
FindHandle::~FindHandle() = default;
void FindHandle::reset() noexcept {
    _state.reset();
}

namespace {

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::uint32_t nextMatch(FindHandle::State& state, FindData& data) {
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(state.dir.get());
        if (entry == nullptr) {
            return errno == 0 ? kErrorNoMoreFiles : errorFromErrno(errno);
        }
        // Windows lists neither "." nor ".." at a drive's root.
        if (state.atDriveRoot && isDotOrDotDot(entry->d_name)) {
            continue;
        }
        decodeFileName(entry->d_name, std::strlen(entry->d_name), state.name);
        if (!state.pattern.matches(state.name)) {
            continue;
        }
        FindData result;
        if (state.detail == FindDetail::Full) {
            struct stat status {};
            const int dirFd = dirfd(state.dir.get());
            if (fstatat(dirFd, entry->d_name, &status, 0) != 0 &&
                fstatat(dirFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                continue; // removed since it was listed
            }
            result.attributes = attributesOf(status, isHiddenName(entry->d_name, std::strlen(entry->d_name)));
            result.lastWriteTime = timeOf(status.st_mtim);
            result.fileSize = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
        }
        // The name is copied into the caller's storage, which a caller that keeps its FindData reuses from
        // entry to entry; the copy is the one step that may fail, so it comes before the other fields.
        data.fileName = state.name;
        data.attributes = result.attributes;
        data.lastWriteTime = result.lastWriteTime;
        data.fileSize = result.fileSize;
        return kErrorSuccess;
    }
}

} // namespace

// ---- Calls ----

std::uint32_t getCurrentDirectory(Text16& directory) {
    return currentDirectoryOn(environmentDriveMap(), directory);
}

std::uint32_t getVolumeInformation(const unsigned short* rootName, VolumeInfo& info) {
    const DriveMap& map = environmentDriveMap();
    Text16 root;
    if (rootName == nullptr) {
        const std::uint32_t error = currentDirectoryOn(map, root);
        if (error != kErrorSuccess) {
            return error;
        }
        root.resize(3);
    } else {
        root = textOf(rootName);
    }
    if (root.empty()) {
        return kErrorPathNotFound;
    }
    if (root.size() >= 2 && isSeparator(root[0]) && isSeparator(root[1])) {
        return kErrorBadNetPath;
    }
    const char drive = driveOfRootName(root);
    if (drive == 0) {
        return kErrorDirNotRoot;
    }
    const std::string& directory = map.directories[static_cast<std::size_t>(drive - 'A')];
    if (directory.empty()) {
        return kErrorPathNotFound;
    }
    struct stat status {};
    if (stat(directory.c_str(), &status) != 0) {
        return (errno == ENOENT || errno == ENOMEDIUM || errno == ENOTDIR) ? kErrorNotReady
                                                                           : errorFromErrno(errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return kErrorNotReady;
    }

    // Label and serial number: the drive's own files first, then what the system knows of the file system
    // that holds the directory (its label and UUID), else none.
    VolumeInfo result;
    std::string text;
    bool haveLabel = readFirstLine(directory + "/" + kLabelFile, text);
    if (haveLabel) {
        result.label = labelFromFileText(text);
    }
    bool haveSerial =
        readFirstLine(directory + "/" + kSerialFile, text) && serialFromText(text, result.serialNumber);
    if (!haveLabel || !haveSerial) {
        const std::vector<MountEntry> mounts = readMounts();
        if (const MountEntry* mount = mountFor(mounts, canonicalPath(directory))) {
            const dev_t device = makedev(mount->major, mount->minor);
            std::string name;
            if (!haveLabel && deviceLinkName("by-label", device, name)) {
                result.label = decodeFileName(name);
            }
            if (!haveSerial && deviceLinkName("by-uuid", device, name)) {
                serialFromText(name, result.serialNumber);
            }
        }
    }
    info = std::move(result);
    return kErrorSuccess;
}

std::uint32_t getDriveType(const unsigned short* rootName) {
    const DriveMap& map = environmentDriveMap();
    Text16 root;
    if (rootName == nullptr) {
        if (currentDirectoryOn(map, root) != kErrorSuccess) {
            return kDriveNoRootDir;
        }
        root.resize(3);
    } else {
        root = textOf(rootName);
    }
    const char drive = driveOfRootName(root);
    if (drive == 0 || map.directories[static_cast<std::size_t>(drive - 'A')].empty()) {
        return kDriveNoRootDir;
    }
    // A drive without medium still has its kind: take the mount of the nearest directory that exists.
    std::string directory = map.directories[static_cast<std::size_t>(drive - 'A')];
    while (!isDirectory(directory) && directory != "/") {
        directory = parentOf(directory);
    }
    const std::vector<MountEntry> mounts = readMounts();
    const MountEntry* mount = mountFor(mounts, canonicalPath(directory));
    if (mount == nullptr) {
        return kDriveFixed;
    }
    return driveTypeForFileSystem(mount->fsType, removableDevice(mount->major, mount->minor));
}

std::uint32_t getFileAttributes(const unsigned short* path, std::uint32_t& attributes) {
    struct stat status {};
    bool hidden = false;
    const std::uint32_t error = statPath(path, status, hidden);
    if (error != kErrorSuccess) {
        return error;
    }
    attributes = attributesOf(status, hidden);
    return kErrorSuccess;
}

std::uint32_t getFileAttributesEx(const unsigned short* path, FileAttributeData& data) {
    struct stat status {};
    bool hidden = false;
    const std::uint32_t error = statPath(path, status, hidden);
    if (error != kErrorSuccess) {
        return error;
    }
    FileAttributeData result;
    result.attributes = attributesOf(status, hidden);
    result.creationTime = timeOf(status.st_ctim); // the status change time: POSIX keeps no creation time
    result.lastAccessTime = timeOf(status.st_atim);
    result.lastWriteTime = timeOf(status.st_mtim);
    result.fileSize = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    data = result;
    return kErrorSuccess;
}

std::uint32_t fileTimeToLocalFileTime(const FileTime& utc, FileTime& local) {
    FileTime unused;
    if (shiftFileTime(utc, 0, unused) != kErrorSuccess) {
        return kErrorInvalidParameter;
    }
    const auto seconds = static_cast<std::time_t>(unixSecondsFromFileTime(utc));
    tzset(); // localtime_r need not read a changed TZ by itself
    struct tm fields {};
    if (localtime_r(&seconds, &fields) == nullptr) {
        return kErrorInvalidParameter;
    }
    // The offset that held at that instant (Win32 applies the one in force now).
    return shiftFileTime(utc, static_cast<std::int64_t>(fields.tm_gmtoff), local);
}

std::uint32_t fileTimeToSystemTime(const FileTime& time, SystemTime& fields) {
    return splitFileTime(time, fields);
}

std::uint32_t findFirstFile(const unsigned short* pattern, FindHandle& handle, FindData& data,
                            FindDetail detail) {
    if (pattern == nullptr) {
        return kErrorInvalidParameter;
    }
    Text16 directoryText;
    Text16 mask;
    splitPattern(textOf(pattern), directoryText, mask);
    for (const unsigned short unit : mask) {
        if (unit < 0x20 || unit == ':' || unit == '|') {
            return kErrorInvalidName;
        }
    }
    const DriveMap& map = environmentDriveMap();
    std::string directory;
    WindowsPath resolved;
    std::uint32_t error = posixPathOf(directoryText, map, directory, resolved);
    if (error != kErrorSuccess) {
        return error == kErrorFileNotFound ? kErrorPathNotFound : error;
    }
    DirPtr dir(opendir(directory.c_str()));
    if (!dir) {
        const int openError = errno;
        if (openError == ENOENT) {
            return missingError(directory, resolved.drive, map) == kErrorNotReady ? kErrorNotReady
                                                                                  : kErrorPathNotFound;
        }
        if (openError == ENOTDIR) {
            // The directory part itself is a file (Windows: ERROR_DIRECTORY), or a file lies on the way to
            // it.
            struct stat status {};
            const std::string trimmed = withoutTrailingSlash(directory);
            return stat(trimmed.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) ? kErrorDirectory
                                                                                   : kErrorPathNotFound;
        }
        return errorFromErrno(openError);
    }
    if (mask.empty()) {
        return kErrorFileNotFound;
    }
    auto state = std::make_unique<FindHandle::State>(std::move(dir), NamePattern(mask),
                                                     resolved.components.empty(), detail);
    FindData first;
    error = nextMatch(*state, first);
    if (error != kErrorSuccess) {
        return error == kErrorNoMoreFiles ? kErrorFileNotFound : error;
    }
    handle._state = std::move(state);
    data = std::move(first);
    return kErrorSuccess;
}

std::uint32_t findNextFile(FindHandle& handle, FindData& data) {
    if (!handle._state) {
        return kErrorInvalidHandle;
    }
    return nextMatch(*handle._state, data);
}

System currentSystem() {
    return System::Posix;
}

} // namespace UTIL::fs
