// SPDX-License-Identifier: Apache-2.0
// Path logic of the volume that needs no operating system.
#include "volume/ZAVVolumePaths.h"

#include "ZAVResult.h"

#include <cstring>

namespace UTIL {
namespace volume {

namespace {

constexpr unsigned short kColon = u':';
constexpr unsigned short kDot = u'.';
const Text16 kSeparatorText(1, kSeparator);

/// Seconds between 1601-01-01 and 1970-01-01, and FILETIME units per second.
constexpr std::uint64_t kEpochDifferenceSeconds = 11644473600ull;
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000ull;

std::vector<Text16> splitAll(const Text16& text) {
    std::vector<Text16> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(kSeparator, start);
        if (end == Text16::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool isDot(const Text16& component) {
    return component.size() == 1 && component[0] == kDot;
}

bool isDotDot(const Text16& component) {
    return component.size() == 2 && component[0] == kDot && component[1] == kDot;
}

/// A server or share name: not empty and not a relative marker.
bool isName(const Text16& component) {
    return !component.empty() && !isDot(component) && !isDotDot(component);
}

/// A path split into its top (C:, \\server\share, or empty for a path from the top of the current drive)
/// and the components below it.
struct SplitPath {
    Text16 top;
    std::vector<Text16> components;
};

enum class Form { relative, drive, driveRelative, unc, driveTop };

Form formOf(const Text16& text) {
    // A leading separator first: \:x is a name under the top of the drive, not a drive letter and a colon.
    if (!text.empty() && text[0] == kSeparator) {
        return (text.size() >= 2 && text[1] == kSeparator) ? Form::unc : Form::driveTop;
    }
    if (text.size() >= 2 && text[1] == kColon) {
        return (text.size() == 2 || text[2] != kSeparator) ? Form::driveRelative : Form::drive;
    }
    return Form::relative;
}

/// Splits a rooted text; false for a relative or drive-relative one.
bool splitRooted(const Text16& text, SplitPath& out) {
    std::vector<Text16> parts = splitAll(text);
    std::size_t first = 0;
    switch (formOf(text)) {
    case Form::drive: // C: | components
        out.top = parts[0];
        first = 1;
        break;
    case Form::driveTop: // (empty) | components
        out.top.clear();
        first = 1;
        break;
    case Form::unc: // \\server\share | components; the share is part of the top
        if (parts.size() < 4 || !isName(parts[2]) || !isName(parts[3])) {
            return false;
        }
        out.top =
            parts[0] + kSeparatorText + parts[1] + kSeparatorText + parts[2] + kSeparatorText + parts[3];
        first = 4;
        break;
    case Form::relative:
    case Form::driveRelative:
        return false;
    }
    out.components.assign(parts.begin() + static_cast<std::ptrdiff_t>(first), parts.end());
    return true;
}

} // namespace

Text16 text16(const unsigned short* text) {
    return text != nullptr ? Text16(text) : Text16();
}

Text16 text16(const char16_t* text) {
    Text16 result;
    for (; text != nullptr && *text != 0; ++text) {
        result.push_back(static_cast<unsigned short>(*text));
    }
    return result;
}

bool holdsRelativeMarker(const Text16& root) {
    const unsigned short marker[] = {kDot, kSeparator, 0};
    return root.find(marker) != Text16::npos;
}

std::int32_t resolveRootText(const Text16& root, const Text16& currentDir, Text16& out) {
    SplitPath path;
    std::vector<Text16> tail;
    // A current directory reported with its trailing backslash (the top of a drive, C:\) lets one parent
    // marker cut that backslash: C:\ with ..\media gives C:\media, as each marker cuts back to the previous
    // backslash.
    bool spareParent = false;
    switch (formOf(root)) {
    case Form::driveRelative:
        // C:..\x is relative to a current directory of drive C that the process does not report.
        return ZAV_E_INVALIDPATH;
    case Form::relative:
        if (!splitRooted(currentDir, path)) {
            return ZAV_E_INVALIDPATH;
        }
        spareParent = currentDir.back() == kSeparator;
        tail = splitAll(root);
        break;
    default:
        if (!splitRooted(root, path)) {
            return ZAV_E_INVALIDPATH;
        }
        break;
    }
    path.components.insert(path.components.end(), tail.begin(), tail.end());
    const bool trailingSeparator = root.back() == kSeparator;

    std::vector<Text16> kept;
    kept.reserve(path.components.size());
    for (Text16& component : path.components) {
        if (component.empty() || isDot(component)) {
            continue; // adjacent separators collapse, as the system reads them
        }
        if (isDotDot(component)) {
            if (!kept.empty()) {
                kept.pop_back();
            } else if (spareParent) {
                spareParent = false;
            } else {
                return ZAV_E_INVALIDPATH;
            }
            continue;
        }
        kept.push_back(std::move(component));
    }

    out = path.top;
    for (const Text16& component : kept) {
        out.push_back(kSeparator);
        out += component;
    }
    if (kept.empty() || trailingSeparator) {
        out.push_back(kSeparator); // the top itself is C:\ or \\server\share\; a trailing separator stays
    }
    // A volume sets its root again from what it holds, so a result must resolve to itself: a path from the
    // top of the current drive whose first name starts with a colon (\:.\) stays such a path, since formOf
    // reads the leading backslash before a colon in second place.
    return 0;
}

bool isRootedText(const unsigned short* text) {
    if (text == nullptr || text[0] == 0) {
        return false;
    }
    return text[1] == kColon || text[0] == kSeparator;
}

Text16 rootDirectoryName(const unsigned short* root) {
    Text16 name;
    if (root != nullptr && root[0] != 0 && root[1] == kColon) {
        name.push_back(root[0]);
        name.push_back(kColon);
        name.push_back(kSeparator);
    }
    return name;
}

std::vector<Text16> splitDirectoryName(const Text16& name, unsigned short separator) {
    std::vector<Text16> names;
    std::size_t position = 0;
    while (position < name.size() && name[position] == separator) {
        ++position;
    }
    Text16 component;
    for (; position < name.size(); ++position) {
        if (name[position] == separator) {
            names.push_back(component);
            component.clear();
        } else {
            component.push_back(name[position]);
        }
    }
    if (!component.empty()) {
        names.push_back(component);
    }
    return names;
}

std::uint32_t unixTimeFromFileTime(std::uint64_t fileTime) {
    const std::uint64_t seconds = fileTime / kFileTimeUnitsPerSecond;
    if (seconds < kEpochDifferenceSeconds || seconds - kEpochDifferenceSeconds > 0xFFFFFFFFull) {
        return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(seconds - kEpochDifferenceSeconds);
}

const char* sourceFileName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != 0; ++p) {
        if (*p == '/' || *p == '\\') {
            name = p + 1;
        }
    }
    return name;
}

} // namespace volume
} // namespace UTIL
