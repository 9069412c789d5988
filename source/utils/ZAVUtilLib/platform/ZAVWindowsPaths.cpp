// SPDX-License-Identifier: Apache-2.0
// ZAVWindowsPaths: plain drive paths made POSIX paths in one pass, and search patterns split.
#include "platform/ZAVWindowsPaths.h"

#include "ZAVFileNameCodec.h"
#include "ZAVPerThread.h"

#include <cstring>
#include <utility>

namespace UTIL::fs {
namespace {

using zav::paths::isAsciiLetter;
using zav::paths::isSeparator;
using zav::paths::upperLetter;

Text16 text16(const char* ascii) {
    Text16 text;
    for (; *ascii != '\0'; ++ascii) {
        text.push_back(static_cast<unsigned char>(*ascii));
    }
    return text;
}

/// What an ASCII unit is to a path: the end (zero), a separator, a unit Windows refuses in a name (control
/// characters and < > : " | * ?), or a plain one.
enum class AsciiClass : unsigned char { Plain, End, Separator, Refused };

struct AsciiClasses {
    AsciiClass kinds[0x80];
    constexpr AsciiClasses() : kinds() {
        for (unsigned unit = 0; unit < 0x80; ++unit) {
            kinds[unit] = AsciiClass::Plain;
        }
        for (unsigned unit = 1; unit < 0x20; ++unit) {
            kinds[unit] = AsciiClass::Refused;
        }
        for (const char refused : {'<', '>', ':', '"', '|', '*', '?'}) {
            kinds[static_cast<unsigned char>(refused)] = AsciiClass::Refused;
        }
        kinds[0] = AsciiClass::End;
        kinds[static_cast<unsigned char>('\\')] = AsciiClass::Separator;
        kinds[static_cast<unsigned char>('/')] = AsciiClass::Separator;
    }
};
constexpr AsciiClasses kAsciiClasses;

// The longest directory part that directPosixPathFor keeps for its next call.
constexpr std::size_t kKeptPartUnits = 1024;

// The first look at the components after C:\, which decides whether the direct route may take the path: it
// counts the units and tells whether all are ASCII. False for a refused unit, an empty component (a
// separator after a separator) or one that ends in a period or a space; the end may follow a separator (a
// trailing one, or the root's).
bool scanDirectPath(const unsigned short* components, std::size_t& units, bool& ascii) {
    units = 0;
    ascii = true;
    unsigned short previous = '\\';
    for (;; ++units) {
        const unsigned short unit = components[units];
        if (unit >= 0x80) {
            ascii = false;
            previous = unit;
            continue;
        }
        const AsciiClass kind = kAsciiClasses.kinds[unit];
        if (kind == AsciiClass::Plain) {
            previous = unit;
            continue;
        }
        if (kind == AsciiClass::Refused) {
            return false;
        }
        if ((kind == AsciiClass::Separator && isSeparator(previous)) || previous == '.' || previous == ' ') {
            return false;
        }
        if (kind == AsciiClass::End) {
            return true;
        }
        previous = unit;
    }
}

// The POSIX path of `units` plain ASCII units after C:\ (scanned): narrowed in a loop of known length.
void writeAsciiPath(const unsigned short* in, std::size_t units, const std::string& directory,
                    std::string& posix, std::size_t& lastStart, std::size_t& lastSize) {
    posix.resize(directory.size() + units + 1);
    char* const base = &posix[0];
    std::memcpy(base, directory.data(), directory.size());
    char* out = base + directory.size();
    if (directory.back() != '/' && units != 0) {
        *out++ = '/';
    }
    for (std::size_t i = 0; i < units; ++i) {
        out[i] = in[i] == '\\' ? '/' : static_cast<char>(in[i]);
    }
    out += units;
    // The last component: after the last separator that is not the trailing one.
    std::size_t end = units;
    if (end != 0 && isSeparator(in[end - 1])) {
        --end;
    }
    std::size_t start = end;
    while (start != 0 && !isSeparator(in[start - 1])) {
        --start;
    }
    lastStart = static_cast<std::size_t>(out - base) - units + start;
    lastSize = end - start;
    posix.resize(static_cast<std::size_t>(out - base));
}

// Writes the bytes of one component at `out`, reading from `at` up to the separator or the end that closes
// it. False for a refused unit or a lone surrogate outside U+DC80..U+DCFF (no byte form).
bool writeComponent(const unsigned short*& at, char*& out) {
    for (;; ++at) {
        std::uint32_t unit = *at;
        if (unit < 0x80) {
            // The end, a separator and the refused units are told apart from the rest by one look-up.
            const AsciiClass kind = kAsciiClasses.kinds[unit];
            if (kind == AsciiClass::Plain) {
                *out++ = static_cast<char>(unit);
                continue;
            }
            return kind != AsciiClass::Refused; // the end or a separator closes the component
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            if (unit <= 0xDBFF && at[1] >= 0xDC00 && at[1] <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (at[1] - 0xDC00u);
                ++at;
            } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
                *out++ = static_cast<char>(unit - zav::kEscapeBase); // a byte that was not UTF-8
                continue;
            } else {
                return false;
            }
        } else if (const char byte = zav::mappedByteOf(static_cast<unsigned short>(unit))) {
            *out++ = byte; // a character that Windows refuses, spelled in its mapped form
            continue;
        }
        out = zav::writeUtf8(out, unit);
    }
}

// The POSIX path of the `units` units after C:\ that are not all ASCII, one component at a time: anything
// the general resolution would change (a run of separators, ".", "..", a trailing period or space, a refused
// unit, a unit without a byte form) sends the path to it.
bool writeUnicodePath(const unsigned short* path, std::size_t units, const std::string& directory,
                      std::string& posix, std::size_t& lastStart, std::size_t& lastSize) {
    // Room for the longest result: no unit gives more than three bytes and a slash; the text is cut to what
    // was written at the end.
    posix.resize(directory.size() + 4 * units + 1);
    char* const base = &posix[0];
    std::memcpy(base, directory.data(), directory.size());
    char* out = base + directory.size();
    char* last = out;
    const unsigned short* at = path + 3;
    while (*at != 0) {
        if (out[-1] != '/') {
            *out++ = '/';
        }
        char* const start = out;
        if (!writeComponent(at, out)) {
            return false;
        }
        if (out == start || out[-1] == '.' || out[-1] == ' ') {
            return false; // an empty component (a run of separators), ".", ".." or a name Windows trims
        }
        last = start;
        if (*at != 0) {
            ++at; // the separator
        }
    }
    lastStart = static_cast<std::size_t>(last - base);
    lastSize = static_cast<std::size_t>(out - last);
    if (isSeparator(at[-1]) && at - path > 3) {
        *out++ = '/'; // a trailing separator names a directory
    }
    posix.resize(static_cast<std::size_t>(out - base));
    return true;
}

// The directory part of the last path made on this thread: its units up to the separator before the last
// component, the drive's directory then, and the POSIX text they gave (up to the last component's start).
struct DirectoryPart {
    Text16 units;
    std::string directory;
    std::string posix;
};

// Whether `path` is the directory part of `part` and then one component, which is then written after the
// part's POSIX text: the components of a directory, the usual calls, convert only their last name.
bool fromDirectoryPart(const DirectoryPart& part, const unsigned short* path, const std::string& directory,
                       std::string& posix, std::size_t& lastStart, std::size_t& lastSize) {
    const std::size_t size = part.units.size();
    if (size == 0 || part.directory != directory) {
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (path[i] != part.units[i]) {
            return false; // at the latest at the path's end, whose zero no unit of a part equals
        }
    }
    // Room for the longest name: no unit gives more than three bytes.
    const unsigned short* at = path + size;
    std::size_t units = 0;
    while (at[units] != 0) {
        ++units;
    }
    posix.resize(part.posix.size() + 3 * units);
    char* const base = &posix[0];
    std::memcpy(base, part.posix.data(), part.posix.size());
    char* const start = base + part.posix.size();
    char* out = start;
    if (!writeComponent(at, out) || *at != 0 || out == start || out[-1] == '.' || out[-1] == ' ') {
        return false; // more than one component, or one that the general rules decide
    }
    lastStart = part.posix.size();
    lastSize = static_cast<std::size_t>(out - start);
    posix.resize(static_cast<std::size_t>(out - base));
    return true;
}

} // namespace

bool directPosixPathFor(const unsigned short* path, const zav::DriveMap& map, std::string& posix,
                        std::size_t& lastStart, std::size_t& lastSize) {
    if (path == nullptr || !isAsciiLetter(path[0]) || path[1] != ':' || !isSeparator(path[2])) {
        return false;
    }
    const std::string& directory = map.directories[static_cast<std::size_t>(upperLetter(path[0]) - 'A')];
    if (directory.empty()) {
        return false;
    }
    ZAV_PER_THREAD(DirectoryPart, part);
    if (fromDirectoryPart(part, path, directory, posix, lastStart, lastSize)) {
        return true;
    }
    // A path of plain ASCII units and separators, the common case, is checked in one pass and then
    // narrowed; any other is written unit by unit.
    std::size_t units = 0;
    bool ascii = true;
    if (!scanDirectPath(path + 3, units, ascii)) {
        return false;
    }
    if (ascii) {
        writeAsciiPath(path + 3, units, directory, posix, lastStart, lastSize);
    } else if (!writeUnicodePath(path, units, directory, posix, lastStart, lastSize)) {
        return false;
    }
    // The directory part is kept for the next call when a last component follows it.
    const bool lastNamed = lastSize != 0 && lastStart + lastSize == posix.size();
    std::size_t partUnits = units;
    while (lastNamed && partUnits != 0 && !isSeparator(path[3 + partUnits - 1])) {
        --partUnits;
    }
    if (lastNamed && partUnits != 0 && 3 + partUnits <= kKeptPartUnits) {
        part.units.assign(path, 3 + partUnits);
        part.directory = directory;
        part.posix.assign(posix, 0, lastStart);
    } else {
        part.units.clear();
    }
    return true;
}

void splitPattern(const Text16& pattern, Text16& directory, Text16& mask) {
    std::size_t cut = Text16::npos;
    for (std::size_t i = pattern.size(); i > 0; --i) {
        if (isSeparator(pattern[i - 1])) {
            cut = i;
            break;
        }
    }
    if (cut == Text16::npos && pattern.size() >= 2 && pattern[1] == ':') {
        cut = 2;
    }
    if (cut == Text16::npos) {
        directory = text16(".");
        mask = pattern;
        return;
    }
    directory = pattern.substr(0, cut);
    mask = pattern.substr(cut);
}

} // namespace UTIL::fs
