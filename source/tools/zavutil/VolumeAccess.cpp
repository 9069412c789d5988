// SPDX-License-Identifier: Apache-2.0
// zavutil's access to a volume on the user's paths (VolumeAccess.h).
#include "VolumeAccess.h"

#include "Platform.h"
#include "System.h"
#include "ZAVWin32Errors.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace zavutil {

namespace {

/// The Win32 error of a search for every entry of `dir` below the volume's current directory ("" for that
/// directory itself): why the system cannot reach a directory that the directory test does not find. 0
/// when the search gives an entry.
std::uint32_t searchError(const UTIL::ZAVVolume& volume, const std::string& dir) {
    UTIL::ZAVString pattern = hostString(dir.empty() ? "*" : dir + "\\*");
    std::uint32_t cookie = 0;
    IQRXString* first = volume.GetFirstFile(pattern.InArg(), cookie);
    if (first != nullptr) {
        first->Release();
        return 0;
    }
    return volume.GetLastSearchError();
}

/// The failure for `dir` below the volume's current directory (`subject` as the user gave it), which the
/// directory test does not find: the system's own reason where it says more than ZAV_E_DIRNOTFOUND (the
/// path too long, with its length; links that loop; access denied), else ZAV_E_DIRNOTFOUND, with how to
/// map the drive when the path is on a letter without a directory.
Failure missingDirectory(const UTIL::ZAVVolume& volume, const std::string& dir, const std::string& subject) {
    const std::uint32_t error = searchError(volume, dir);
    const std::string path = takeText(volume.GetFullPath()) + dir;
    switch (error) {
    case zav::kErrorFilenameTooLong:
        return Failure{win32Code(error), subject,
                       "the path is too long: " + std::to_string(textUnits(path).size()) + " characters"};
    case zav::kErrorCantResolveName:
        return Failure{win32Code(error), subject, ""};
    default:
        break;
    }
    // A search through a file ends with ERROR_DIRECTORY, ERROR_PATH_NOT_FOUND or (under wine)
    // ERROR_INVALID_NAME: the library's answer says it better.
    if (error != 0 && error != zav::kErrorPathNotFound && error != zav::kErrorFileNotFound &&
        error != zav::kErrorNoMoreFiles && error != zav::kErrorDirectory && error != zav::kErrorInvalidName) {
        return Failure{win32Code(error), subject, ""}; // access denied, no medium, ...
    }
    const std::string hint = unmappedDriveHint(path);
    return Failure{ZAV_E_DIRNOTFOUND, subject, hint.empty() ? "" : "a directory does not exist: " + hint};
}

/// `dir` as a name below the root of `volume`: its slashes made backslashes and, when it is an absolute path
/// (a native one is read as the root is, through the drive mapping), the part below the root; a relative
/// native path names its entries by their bytes. Throws UsageError for an absolute path that is not the
/// root or below it.
std::string belowRoot(const UTIL::ZAVVolume& volume, const std::string& dir) {
    const std::string mapped = toLibraryPath(dir);
    std::string name = mapped != dir ? mapped : toLibraryDir(dir);
    for (char& c : name) {
        if (c == '/') {
            c = '\\';
        }
    }
    const bool absolute = name.size() >= 3 && name[1] == ':' && name[2] == '\\' &&
                          std::isalpha(static_cast<unsigned char>(name[0]));
    if (!absolute) {
        return name;
    }
    std::string root = takeText(volume.GetRoot());
    while (!root.empty() && root.back() == '\\') {
        root.pop_back();
    }
    // Drive letters and names are compared in any case, as Windows finds them.
    const auto sameText = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    std::string trimmed = name;
    while (trimmed.size() > 3 && trimmed.back() == '\\') {
        trimmed.pop_back();
    }
    if (sameText(trimmed, root) || (trimmed.size() == 3 && sameText(trimmed.substr(0, 2), root))) {
        return "";
    }
    if (trimmed.size() > root.size() && trimmed[root.size()] == '\\' &&
        sameText(trimmed.substr(0, root.size()), root)) {
        return trimmed.substr(root.size() + 1);
    }
    throw UsageError("the directory " + pathSubject(dir, name) + " is not below the root " + root);
}

} // namespace

const char* kindName(UTIL::_ZAVVolumeType type) {
    switch (type) {
    case UTIL::kVolumeTypeFixed:
        return "fixed";
    case UTIL::kVolumeTypeRemovable:
        return "removable";
    case UTIL::kVolumeTypeRemote:
        return "remote";
    case UTIL::kVolumeTypeCDROM:
        return "cdrom";
    default:
        return "unknown";
    }
}

std::string serialText(std::uint32_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFFu));
    return text;
}

std::string dateText(std::uint32_t date) {
    // 0 is how the volume reports a date it cannot read; all bits set, an instant before 1970 or after 2106.
    if (date == 0 || date == 0xFFFFFFFFu) {
        return {};
    }
    std::tm local{};
    char text[32] = "";
    if (!localCalendar(date, local) || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0) {
        return {};
    }
    return text;
}

/// "path" or, when the library reads it in another form, "path (Z:\path)".
std::string pathSubject(const std::string& given, const std::string& read) {
    return given == read ? given : given + " (" + read + ")";
}

std::unique_ptr<UTIL::ZAVVolume> openVolume(const std::string& root) {
    const std::string libraryRoot = toLibraryRoot(root);
    try {
        UTIL::ZAVString text = hostString(libraryRoot);
        auto volume = std::make_unique<UTIL::ZAVVolume>(text.InArg());
        // The empty name tests the current directory itself, here the root.
        UTIL::ZAVString here = hostString("");
        if (volume->DirExists(here.InArg()) == 0) {
            throw missingDirectory(*volume, "", pathSubject(root, libraryRoot));
        }
        return volume;
    } catch (std::int32_t code) {
        std::string detail;
        if (code == ZAV_E_INVALIDPATH) {
            const std::string hint = unmappedDriveHint(libraryRoot);
            detail = hint.empty() ? "" : "the path cannot be resolved: " + hint;
        }
        throw Failure{code, pathSubject(root, libraryRoot), detail};
    }
}

void changeDir(UTIL::ZAVVolume& volume, const std::string& dir) {
    const std::string name = belowRoot(volume, dir);
    if (name.empty()) {
        return; // the root itself
    }
    try {
        UTIL::ZAVString text = hostString(name);
        const std::int32_t code = volume.ChangeDir(text.InArg());
        if (code == ZAV_E_DIRNOTFOUND) {
            throw missingDirectory(volume, name, dir);
        }
        if (code < 0) {
            throw Failure{code, dir, ""};
        }
    } catch (std::int32_t code) {
        throw Failure{code, dir, ""};
    }
}

bool searchEnded(std::uint32_t error) {
    return error == 0 || error == zav::kErrorFileNotFound || error == zav::kErrorNoMoreFiles;
}

} // namespace zavutil
