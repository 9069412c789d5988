// SPDX-License-Identifier: Apache-2.0
// ZAVLogPlacePosix: where the reference host's sink puts the log on POSIX, for the sink itself and for those
// that report the file's place: a directory shared with other users gets the user's own directory in it.
#pragma once

#if defined(_WIN32)
#error "ZAVLogPlacePosix.h belongs to the POSIX build only"
#endif

#include "ZAVDriveMappingPosix.h"

#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace zav {

/// Whether a user other than root and the process's one owns `status`.
inline bool ownedByAnother(const struct stat& status) {
    return status.st_uid != 0 && status.st_uid != ::geteuid();
}

/// Whether a directory may be trusted with the log's names: it belongs to root or to the process's user, and
/// nobody else may add, remove or rename its entries. Where the log's own directory fails this, it is shared.
inline bool trustedLogDirectory(const struct stat& directory) {
    return !ownedByAnother(directory) && (directory.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/// Whether another user could rename the entry `child` of the directory `parent` away and put something
/// else in its place: `parent` is another user's, or others may write to it, unless it is sticky (as /tmp)
/// and `child` belongs to root or the process's user. A directory reached through such an entry is shared.
inline bool swappableEntry(const struct stat& parent, const struct stat& child) {
    if (ownedByAnother(parent)) {
        return true;
    }
    if ((parent.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        return false;
    }
    return (parent.st_mode & S_ISVTX) == 0 || ownedByAnother(child);
}

/// The name of the process user's own directory that the log goes into where its directory is shared.
inline std::string privateLogDirectoryName() {
    return "ZAVLogger-" + std::to_string(::geteuid());
}

/// Where the sink writes the log file of the native path `native`, found from the names as they are now:
/// in the user's own directory of its directory when that one is shared, else `native` itself (also when
/// its directory cannot be looked at). For reporting the place; the sink decides on open descriptors.
inline std::string logFilePlace(const std::string& native) {
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) {
        return native;
    }
    const std::string directory = slash == 0 ? std::string("/") : native.substr(0, slash);
    std::unique_ptr<char, FreeDeleter> resolved(::realpath(directory.c_str(), nullptr));
    if (!resolved) {
        return native;
    }
    const std::string absolute = resolved.get();
    // The root first, then each directory on the way down; the last one's own names decide too.
    struct stat parent {};
    if (::lstat("/", &parent) != 0) {
        return native;
    }
    bool shared = false;
    for (std::size_t end = absolute.find('/', 1); absolute.size() > 1 && !shared;
         end = absolute.find('/', end + 1)) {
        const std::string level = absolute.substr(0, end);
        struct stat status {};
        if (::lstat(level.c_str(), &status) != 0) {
            return native;
        }
        shared = swappableEntry(parent, status);
        parent = status;
        if (end == std::string::npos) {
            break;
        }
    }
    shared = shared || !trustedLogDirectory(parent);
    return shared ? (absolute == "/" ? "" : absolute) + "/" + privateLogDirectoryName() + native.substr(slash)
                  : native;
}

} // namespace zav
