// SPDX-License-Identifier: Apache-2.0
// ZAVDriveMappingPosix: the drive mapping's calls to the POSIX system, for the library, the host and the
// tool alike: the current directory in the Windows form, names found in any case, and the whole route from a
// Windows path to the native file it names.
#pragma once

#if defined(_WIN32)
#error "ZAVDriveMappingPosix.h belongs to the POSIX build only"
#endif

#include "ZAVDriveMapping.h"
#include "ZAVScopedHandle.h"
#include "ZAVWin32Errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zav {

/// An open directory stream, closed when it goes.
struct DirTraits {
    using Value = DIR*;
    static DIR* invalid() noexcept { return nullptr; }
    static void close(DIR* dir) noexcept { closedir(dir); }
};
using ScopedDir = ScopedHandle<DirTraits>;

/// Frees what the C library allocated for a result (realpath, getcwd).
struct FreeDeleter {
    void operator()(char* text) const noexcept { std::free(text); }
};

/// `path` with its links resolved (realpath); `path` itself when it cannot be.
inline std::string canonicalPath(const std::string& path) {
    std::unique_ptr<char, FreeDeleter> resolved(realpath(path.c_str(), nullptr));
    return resolved ? std::string(resolved.get()) : path;
}

/// `path` without the slashes that end it ("/" stays).
inline std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

/// The process current directory in the Windows form, under the drive whose directory holds it (the longest
/// mapping; the drives' directories compared with their links resolved first); kErrorPathNotFound when no
/// drive holds it.
inline std::uint32_t currentDirectoryOn(const DriveMap& map, Text16& directory) {
    std::unique_ptr<char, FreeDeleter> cwd(getcwd(nullptr, 0));
    if (!cwd) {
        return win32ErrorFromErrno(errno);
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

/// The bytes of the entry of `directory` that `name` finds in any case (AnyCaseChoice, on the entries'
/// Windows forms as decodeDiskName gives them).
inline bool findIgnoringCase(const std::string& directory, const Text16& name, std::string& found) {
    ScopedDir dir(opendir(directory.c_str()));
    if (!dir) {
        return false;
    }
    AnyCaseChoice choice(name);
    Text16 candidate;
    while (const dirent* entry = readdir(dir.get())) {
        decodeDiskName(entry->d_name, std::strlen(entry->d_name), candidate);
        if (choice.offer(candidate)) {
            found = entry->d_name;
        }
    }
    return choice.found();
}

/// Windows finds a name in any case. Where a component is not there as spelled, the entry of its directory
/// that equals it case-insensitively is taken (findIgnoringCase), as far as such entries go; a path
/// that exists is kept as it is.
inline std::string matchCase(const WindowsPath& resolved, const DriveMap& map, const std::string& posix) {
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

/// The POSIX path of a Windows path as it is spelled, and the drive it is on. The path's prefix is parsed
/// once: it tells whether the current directory is needed, and the resolution starts from it.
inline std::uint32_t exactPosixPathOf(const Text16& path, const DriveMap& map, std::string& posix,
                                      WindowsPath& resolved) {
    const PathRoot root = parsePathRoot(path);
    Text16 current;
    if (root.needsCurrentDirectory()) {
        currentDirectoryOn(map, current); // a failure shows in the resolution, which then needs it
    }
    const std::uint32_t error = resolveWindowsPath(path, root, current, resolved);
    if (error != kErrorSuccess) {
        return error;
    }
    return posixPathFor(resolved, map, posix);
}

/// The POSIX path of a Windows path with its names found in any case (matchCase), and the drive it is on.
inline std::uint32_t posixPathOf(const Text16& path, const DriveMap& map, std::string& posix,
                                 WindowsPath& resolved) {
    std::string exact;
    const std::uint32_t error = exactPosixPathOf(path, map, exact, resolved);
    if (error != kErrorSuccess) {
        return error;
    }
    posix = matchCase(resolved, map, exact);
    return kErrorSuccess;
}

/// The native path of the UTF-8 Windows path `path` on the drive map of the environment, resolved as the
/// library's file-system layer resolves it (posixPathOf); its Win32 error number when it has none.
inline std::uint32_t nativePathOf(const std::string& path, std::string& native) {
    WindowsPath resolved;
    return posixPathOf(decodeFileName(path), driveMapFromEnvironment(), native, resolved);
}

} // namespace zav
