// ZAVWindowsPaths: Windows paths resolved as Windows resolves them, and their POSIX form on the drive mapping.
#include "platform/ZAVWindowsPaths.h"

#include "platform/ZAVFileNames.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace UTIL::fs {
namespace {

constexpr unsigned short kBackslash = '\\';
constexpr unsigned short kSlash = '/';
constexpr unsigned short kDot = '.';

bool isSeparator(unsigned short unit) {
    return unit == kBackslash || unit == kSlash;
}

bool isAsciiLetter(unsigned short unit) {
    return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
}

char upperLetter(unsigned short unit) {
    return static_cast<char>(unit >= 'a' ? unit - ('a' - 'A') : unit);
}

Text16 text16(const char* ascii) {
    Text16 text;
    for (; *ascii != '\0'; ++ascii) {
        text.push_back(static_cast<unsigned char>(*ascii));
    }
    return text;
}

} // namespace

std::uint32_t win32ErrorFromErrno(int error) {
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

// ---- Drive mapping ----

DriveMap driveMapFrom(const std::function<const char*(const char*)>& lookup) {
    DriveMap map;
    char variable[] = "ZAV_DRIVE_?";
    for (int letter = 0; letter < 26; ++letter) {
        variable[sizeof(variable) - 2] = static_cast<char>('A' + letter);
        const char* value = lookup(variable);
        if (value == nullptr) {
            if (letter == 'Z' - 'A') {
                map.directories[static_cast<std::size_t>(letter)] = "/";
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
        map.directories[static_cast<std::size_t>(letter)] = directory;
    }
    return map;
}

bool holdsPath(const std::string& directory, const std::string& path) {
    if (directory == "/") {
        return !path.empty() && path[0] == '/';
    }
    return path.compare(0, directory.size(), directory) == 0 &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

// ---- Resolution ----

PathRoot parsePathRoot(const Text16& text) {
    PathRoot root;
    if (text.empty()) {
        root.error = kErrorPathNotFound;
        return root;
    }
    std::size_t at = 0;
    // \\?\C:\x and \\.\C:\x name the same file as C:\x here; \\?\UNC\ is a network path.
    if (text.size() >= 4 && isSeparator(text[0]) && isSeparator(text[1]) &&
        (text[2] == '?' || text[2] == kDot) && isSeparator(text[3])) {
        at = 4;
        root.verbatim = text[2] == '?';
        if (text.size() < at + 2 || text[at + 1] != ':') {
            root.error = text.size() >= at + 3 && upcaseUnit(text[at]) == 'U' &&
                                 upcaseUnit(text[at + 1]) == 'N' && upcaseUnit(text[at + 2]) == 'C'
                             ? kErrorBadNetPath
                             : kErrorInvalidName;
            return root;
        }
    } else if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
        root.error = kErrorBadNetPath;
        return root;
    }
    root.start = at;
    if (text.size() >= at + 2 && text[at + 1] == ':') {
        if (!isAsciiLetter(text[at])) {
            root.error = kErrorInvalidName;
            return root;
        }
        root.drive = upperLetter(text[at]);
        root.start = at + 2;
        root.relative = !(text.size() > at + 2 && isSeparator(text[at + 2]));
    } else if (isSeparator(text[at])) {
        root.relative = false;
    }
    return root;
}

namespace {

// Where the current directory places a path: its drive, for a path without one, and for a relative path on
// that drive the components it starts from.
std::uint32_t startFromCurrentDirectory(const PathRoot& root, const Text16& currentDirectory,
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
bool trimComponent(Text16& component, bool last) {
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

bool holdsRefusedUnit(const Text16& component) {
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
std::uint32_t applyComponents(const Text16& text, std::size_t at, WindowsPath& result) {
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
std::uint32_t verbatimComponents(const Text16& text, std::size_t at, WindowsPath& result) {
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

} // namespace

bool isDosDeviceName(const Text16& name) {
    std::size_t end = name.find(kDot);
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
        base[i] = upperLetter(name[i]);
    }
    const std::string stem(base, 3);
    if (end == 3) {
        return stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL";
    }
    return (stem == "COM" || stem == "LPT") && name[3] >= '1' && name[3] <= '9';
}

std::uint32_t resolveWindowsPath(const Text16& path, const PathRoot& root, const Text16& currentDirectory,
                                 WindowsPath& resolved) {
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
        const std::uint32_t error = verbatimComponents(path, root.start, result);
        if (error != kErrorSuccess) {
            return error;
        }
        result.trailingSeparator = path.size() > root.start + 1 && path.back() == kBackslash;
        resolved = std::move(result);
        return kErrorSuccess;
    }
    WindowsPath result;
    result.drive = root.drive;
    if (root.needsCurrentDirectory()) {
        const std::uint32_t error = startFromCurrentDirectory(root, currentDirectory, result);
        if (error != kErrorSuccess) {
            return error;
        }
    }
    const std::uint32_t error = applyComponents(path, root.start, result);
    if (error != kErrorSuccess) {
        return error;
    }
    result.trailingSeparator = path.size() > root.start && isSeparator(path.back());
    result.device = !result.trailingSeparator && !result.components.empty() &&
                    isDosDeviceName(result.components.back());
    resolved = std::move(result);
    return kErrorSuccess;
}

std::uint32_t resolveWindowsPath(const Text16& path, const Text16& currentDirectory, WindowsPath& resolved) {
    return resolveWindowsPath(path, parsePathRoot(path), currentDirectory, resolved);
}

// ---- POSIX form ----

std::uint32_t posixPathFor(const WindowsPath& path, const DriveMap& map, std::string& posix) {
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

namespace {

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
        kinds['\\'] = AsciiClass::Separator;
        kinds['/'] = AsciiClass::Separator;
    }
};
constexpr AsciiClasses kAsciiClasses;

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
                *out++ = static_cast<char>(unit - kEscapeBase); // a byte that was not UTF-8
                continue;
            } else {
                return false;
            }
        } else if (const char byte = mappedByteOf(static_cast<unsigned short>(unit))) {
            *out++ = byte; // a character that Windows refuses, spelled in its mapped form
            continue;
        }
        out = writeUtf8(out, unit);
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

} // namespace

bool directPosixPathFor(const unsigned short* path, const DriveMap& map, std::string& posix,
                        std::size_t& lastStart, std::size_t& lastSize) {
    if (path == nullptr || !isAsciiLetter(path[0]) || path[1] != ':' || !isSeparator(path[2])) {
        return false;
    }
    const std::string& directory = map.directories[static_cast<std::size_t>(upperLetter(path[0]) - 'A')];
    if (directory.empty()) {
        return false;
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
        return true;
    }
    return writeUnicodePath(path, units, directory, posix, lastStart, lastSize);
}

std::uint32_t windowsPathForDirectory(const std::string& directory, const DriveMap& map,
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
    result.push_back(kBackslash);
    result += decodeDiskPath(rest);
    windowsPath = std::move(result);
    return kErrorSuccess;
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
