// ZAVFileSystemLogic: the portable rules of the file-system layer (names, patterns, paths, times, volumes).
#include "platform/ZAVFileSystemLogic.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sstream>

namespace UTIL::fs {
namespace {

constexpr unsigned short kBackslash = '\\';
constexpr unsigned short kSlash = '/';
constexpr unsigned short kDot = '.';
constexpr unsigned short kEscapeBase = 0xDC00; // lone low surrogates U+DC80..U+DCFF carry undecodable bytes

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

// ---- UTF-8 ----

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one well-formed UTF-8 sequence at `bytes[at]`; 0 when none starts there.
std::size_t decodeSequence(const char* bytes, std::size_t size, std::size_t at, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::size_t left = size - at;
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF; // the range of the second byte, which excludes overlongs and surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (left < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(byte(i))) {
            return 0;
        }
    }
    std::uint32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (byte(i) & 0x3F);
    }
    codePoint = value;
    return length;
}

void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// ---- Patterns ----

// Wildcard tokens, above every 16-bit unit. The DOS forms are what Windows makes of a pattern's `?`, of a `*`
// before a dot and of a dot before a wildcard or the end (FsRtlIsNameInExpression's DOS_QM, DOS_STAR,
// DOS_DOT).
constexpr std::uint32_t kTokenStar = 0x10000;
constexpr std::uint32_t kTokenDosStar = 0x10001;
constexpr std::uint32_t kTokenDosQm = 0x10002;
constexpr std::uint32_t kTokenDosDot = 0x10003;

// ---- Calendar ----

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kTicksPerDay = kSecondsPerDay * static_cast<std::int64_t>(kTicksPerSecond);
constexpr std::int64_t kDaysFrom1601To1970 = 134774;
constexpr std::uint64_t kMaxTicks = 0x7FFFFFFFFFFFFFFFu;

// Days since 1970-01-01 of a proleptic Gregorian date (the era-based algorithm of H. Hinnant).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

bool isLeapYear(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned daysInMonth(unsigned year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string unescapeMountField(const std::string& field) {
    // mountinfo writes space, tab, newline and backslash as three octal digits (\040).
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                            (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

bool holdsPath(const std::string& directory, const std::string& path) {
    if (directory == "/") {
        return !path.empty() && path[0] == '/';
    }
    return path.compare(0, directory.size(), directory) == 0 &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

} // namespace

// ---- Names ----

void decodeFileName(const char* bytes, std::size_t size, Text16& name) {
    // No sequence gives more units than it has bytes: the units are written into room for `size` of them
    // (the name's storage reused) and the text cut to what was written.
    name.resize(size);
    unsigned short* out = &name[0];
    const unsigned short* const first = out;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    for (std::size_t at = 0; at < size;) {
        // Runs of ASCII, the bulk of most names, are widened without decoding, eight bytes at a time while
        // none of them has its high bit set.
        while (size - at >= 8) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, in + at, sizeof chunk);
            if ((chunk & 0x8080808080808080u) != 0) {
                break;
            }
            for (std::size_t i = 0; i < 8; ++i) {
                out[i] = in[at + i];
            }
            out += 8;
            at += 8;
        }
        if (at == size) {
            break;
        }
        if (in[at] < 0x80) {
            *out++ = in[at++];
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = decodeSequence(bytes, size, at, codePoint);
        if (length == 0) {
            *out++ = static_cast<unsigned short>(kEscapeBase + in[at]);
            ++at;
            continue;
        }
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            *out++ = static_cast<unsigned short>(0xD800 + (codePoint >> 10));
            *out++ = static_cast<unsigned short>(0xDC00 + (codePoint & 0x3FF));
        } else {
            *out++ = static_cast<unsigned short>(codePoint);
        }
        at += length;
    }
    name.resize(static_cast<std::size_t>(out - first));
}

Text16 decodeFileName(const std::string& bytes) {
    Text16 name;
    decodeFileName(bytes.data(), bytes.size(), name);
    return name;
}

namespace {

// Appends the bytes of `name` to `out`; false for a unit that has no byte form (`out` then holds a part).
bool appendFileNameBytes(const Text16& name, std::string& out) {
    out.reserve(out.size() + name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned short unit = name[i];
        if (unit < 0x80) {
            if (unit == 0) {
                return false;
            }
            out.push_back(static_cast<char>(unit));
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
                   name[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                (name[i + 1] - 0xDC00u));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out.push_back(static_cast<char>(unit - kEscapeBase));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        } else {
            appendUtf8(out, unit);
        }
    }
    return true;
}

} // namespace

bool encodeFileName(const Text16& name, std::string& bytes) {
    std::string out;
    if (!appendFileNameBytes(name, out)) {
        return false;
    }
    bytes = std::move(out);
    return true;
}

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

// ---- Patterns ----

NamePattern::NamePattern(const Text16& pattern) {
    // "*.*" is every name, as Windows special-cases it before matching.
    if (pattern == text16("*.*")) {
        _tokens.push_back(kTokenStar);
        _shape = Shape::Any;
        return;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const unsigned short unit = pattern[i];
        const bool atEnd = i + 1 == pattern.size();
        const unsigned short next = atEnd ? 0 : pattern[i + 1];
        if (unit == '?' || unit == '>') {
            _tokens.push_back(kTokenDosQm);
        } else if (unit == '*') {
            _tokens.push_back(next == kDot ? kTokenDosStar : kTokenStar);
        } else if (unit == '<') {
            _tokens.push_back(kTokenDosStar);
        } else if ((unit == kDot && (atEnd || next == '*' || next == '?')) || unit == '"') {
            _tokens.push_back(kTokenDosDot);
        } else {
            _tokens.push_back(upcaseUnit(unit));
        }
    }
    // The common patterns are told apart once, so that most names are matched by one comparison.
    std::size_t wildcards = 0;
    for (std::size_t i = 0; i < _tokens.size(); ++i) {
        if (_tokens[i] > 0xFFFF) {
            ++wildcards;
        }
    }
    if (_tokens.size() == 1 && _tokens[0] == kTokenStar) {
        _shape = Shape::Any;
    } else if (wildcards == 0) {
        _shape = Shape::Literal;
    } else if (wildcards == 1 && (_tokens[0] == kTokenStar || _tokens[0] == kTokenDosStar)) {
        _shape = Shape::StarTail;
    }
}

bool NamePattern::matches(const Text16& name) const {
    const std::size_t nameSize = name.size();
    switch (_shape) {
    case Shape::Any:
        return true;
    case Shape::Literal:
    case Shape::StarTail: {
        // A leading star takes every unit before the tail; a DOS star may not take the name's last dot.
        const std::size_t start = _shape == Shape::StarTail ? 1 : 0;
        const std::size_t tail = _tokens.size() - start;
        if (nameSize < tail || (start == 0 && nameSize != tail)) {
            return false;
        }
        const std::size_t taken = nameSize - tail;
        for (std::size_t i = 0; i < tail; ++i) {
            if (upcaseUnit(name[taken + i]) != _tokens[start + i]) {
                return false;
            }
        }
        if (start == 1 && _tokens[0] == kTokenDosStar && taken != 0) {
            const std::size_t lastDot = name.rfind(kDot);
            return lastDot == Text16::npos || taken - 1 < lastDot;
        }
        return true;
    }
    case Shape::General:
        break;
    }
    // Memo over (token, unit) positions: 0 unknown, 1 no match, 2 match.
    std::vector<unsigned char> memo((_tokens.size() + 1) * (nameSize + 1), 0);
    return matchesFrom(name, name.rfind(kDot), 0, 0, memo);
}

// lastDot: the position of the name's last dot, which a DOS star may not pass.
bool NamePattern::matchesFrom(const Text16& name, std::size_t lastDot, std::size_t p, std::size_t n,
                              std::vector<unsigned char>& memo) const {
    const std::size_t patternSize = _tokens.size();
    const std::size_t nameSize = name.size();
    unsigned char& known = memo[p * (nameSize + 1) + n];
    if (known != 0) {
        return known == 2;
    }
    const auto match = [&](std::size_t nextP, std::size_t nextN) {
        return matchesFrom(name, lastDot, nextP, nextN, memo);
    };
    bool result = false;
    if (p == patternSize) {
        result = n == nameSize;
    } else {
        const std::uint32_t token = _tokens[p];
        switch (token) {
        case kTokenStar:
            result = match(p + 1, n) || (n < nameSize && match(p, n + 1));
            break;
        case kTokenDosStar:
            result = match(p + 1, n) ||
                     (n < nameSize && (lastDot == Text16::npos || n < lastDot) && match(p, n + 1));
            break;
        case kTokenDosQm:
            // One unit; none at a dot or at the end of the name.
            result = (n == nameSize || name[n] == kDot) ? match(p + 1, n) : match(p + 1, n + 1);
            break;
        case kTokenDosDot:
            // A dot, or nothing at the end of the name.
            result = n == nameSize ? match(p + 1, n) : (name[n] == kDot && match(p + 1, n + 1));
            break;
        default:
            result = n < nameSize && upcaseUnit(name[n]) == token && match(p + 1, n + 1);
            break;
        }
    }
    known = result ? 2 : 1;
    return result;
}

// ---- Drive mapping and paths ----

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

std::uint32_t resolveWindowsPath(const Text16& path, const Text16& currentDirectory, WindowsPath& resolved) {
    Text16 text = path;
    if (text.empty()) {
        return kErrorPathNotFound;
    }
    // \\?\C:\x and \\.\C:\x name the same file as C:\x here; \\?\UNC\ is a network path.
    if (text.size() >= 4 && isSeparator(text[0]) && isSeparator(text[1]) &&
        (text[2] == '?' || text[2] == kDot) && isSeparator(text[3])) {
        text.erase(0, 4);
        if (text.size() < 2 || text[1] != ':') {
            return text.size() >= 3 && upcaseUnit(text[0]) == 'U' && upcaseUnit(text[1]) == 'N' &&
                           upcaseUnit(text[2]) == 'C'
                       ? kErrorBadNetPath
                       : kErrorInvalidName;
        }
    } else if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
        return kErrorBadNetPath;
    }

    WindowsPath result;
    std::size_t rest = 0;
    bool relative = true;
    bool onCurrentDrive = true;
    if (text.size() >= 2 && text[1] == ':') {
        if (!isAsciiLetter(text[0])) {
            return kErrorInvalidName;
        }
        result.drive = upperLetter(text[0]);
        rest = 2;
        relative = !(text.size() > 2 && isSeparator(text[2]));
        onCurrentDrive = false;
    } else if (isSeparator(text[0])) {
        relative = false;
    }

    if (onCurrentDrive || relative) {
        // The current directory gives the drive, and for a relative path the starting components too.
        const bool wellFormed = currentDirectory.size() >= 3 && isAsciiLetter(currentDirectory[0]) &&
                                currentDirectory[1] == ':' && isSeparator(currentDirectory[2]);
        const char currentDrive = wellFormed ? upperLetter(currentDirectory[0]) : 0;
        if (onCurrentDrive) {
            if (!wellFormed) {
                return kErrorPathNotFound;
            }
            result.drive = currentDrive;
        }
        if (relative && currentDrive == result.drive) {
            WindowsPath current;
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
        }
    }

    std::size_t at = rest;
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
        // Windows trims names: one period that ends a component goes (a.\x is a\x; three periods or more
        // stay), and the last component, unless a separator follows it, loses every trailing period and
        // space.
        if (component.size() >= 2 && component.back() == kDot && component[component.size() - 2] != kDot) {
            component.pop_back();
        }
        if (at == text.size()) {
            while (!component.empty() && (component.back() == kDot || component.back() == ' ')) {
                component.pop_back();
            }
            if (component.empty()) {
                continue;
            }
        }
        for (const unsigned short unit : component) {
            if (unit < 0x20 || unit == '<' || unit == '>' || unit == ':' || unit == '"' || unit == '|' ||
                unit == '*' || unit == '?') {
                return kErrorInvalidName;
            }
        }
        result.components.push_back(std::move(component));
    }
    result.trailingSeparator = text.size() > rest && isSeparator(text.back());
    resolved = std::move(result);
    return kErrorSuccess;
}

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
    // narrowed in a loop of known length; any other goes through the loop below, unit by unit.
    std::size_t units = 0;
    bool ascii = true;
    unsigned short previous = '\\';
    for (;; ++units) {
        const unsigned short unit = path[3 + units];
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
        // A separator or the end closes a component: none may be empty (a separator after a separator) or
        // end in a period or a space. The end may follow a separator: a trailing one, or the root's.
        if ((kind == AsciiClass::Separator && isSeparator(previous)) || previous == '.' || previous == ' ') {
            return false;
        }
        if (kind == AsciiClass::End) {
            break;
        }
        previous = unit;
    }
    if (ascii) {
        posix.resize(directory.size() + units + 1);
        char* const base = &posix[0];
        std::memcpy(base, directory.data(), directory.size());
        char* out = base + directory.size();
        const unsigned short* in = path + 3;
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
        return true;
    }
    // Room for the longest result: no unit gives more than three bytes and a slash; the text is cut to what
    // was written at the end.
    posix.resize(directory.size() + 4 * units + 1);
    char* const base = &posix[0];
    std::memcpy(base, directory.data(), directory.size());
    char* out = base + directory.size();
    char* last = out;
    // One pass over the components: each is written as it is read, and anything the general resolution
    // would change (a run of separators, ".", "..", a trailing period or space, a refused unit, a unit
    // without a byte form) sends the path to it.
    const unsigned short* at = path + 3;
    while (*at != 0) {
        if (out[-1] != '/') {
            *out++ = '/';
        }
        char* const start = out;
        for (;; ++at) {
            std::uint32_t unit = *at;
            if (unit < 0x80) {
                // The end, a separator and the refused units are told apart from the rest by one look-up.
                const AsciiClass kind = kAsciiClasses.kinds[unit];
                if (kind == AsciiClass::Plain) {
                    *out++ = static_cast<char>(unit);
                    continue;
                }
                if (kind == AsciiClass::Refused) {
                    return false;
                }
                break; // the end or a separator
            }
            if (unit >= 0xD800 && unit <= 0xDFFF) {
                if (unit <= 0xDBFF && at[1] >= 0xDC00 && at[1] <= 0xDFFF) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (at[1] - 0xDC00u);
                    ++at;
                } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
                    *out++ = static_cast<char>(unit - kEscapeBase); // a byte that was not UTF-8
                    continue;
                } else {
                    return false; // a lone surrogate has no byte form
                }
            }
            if (unit < 0x800) {
                *out++ = static_cast<char>(0xC0 | (unit >> 6));
            } else if (unit < 0x10000) {
                *out++ = static_cast<char>(0xE0 | (unit >> 12));
                *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            } else {
                *out++ = static_cast<char>(0xF0 | (unit >> 18));
                *out++ = static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
                *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            }
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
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
    for (unsigned short unit : decodeFileName(rest)) {
        result.push_back(unit == kSlash ? kBackslash : unit);
    }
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

// ---- Times ----

FileTime fileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds) {
    const std::int64_t earliest = -static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond);
    if (seconds < earliest) {
        return FileTime{};
    }
    const auto since1601 = static_cast<std::uint64_t>(seconds - earliest);
    return FileTime{since1601 * kTicksPerSecond + nanoseconds / 100};
}

std::int64_t unixSecondsFromFileTime(const FileTime& time) {
    return static_cast<std::int64_t>(time.ticks / kTicksPerSecond) -
           static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond);
}

std::uint32_t shiftFileTime(const FileTime& time, std::int64_t offsetSeconds, FileTime& shifted) {
    if (time.ticks > kMaxTicks) {
        return kErrorInvalidParameter;
    }
    const auto ticks = static_cast<std::int64_t>(time.ticks);
    const std::int64_t limit = static_cast<std::int64_t>(kMaxTicks / kTicksPerSecond);
    if (offsetSeconds > limit || offsetSeconds < -limit) {
        return kErrorInvalidParameter;
    }
    const std::int64_t offset = offsetSeconds * static_cast<std::int64_t>(kTicksPerSecond);
    if ((offset < 0 && ticks < -offset) ||
        (offset > 0 && ticks > static_cast<std::int64_t>(kMaxTicks) - offset)) {
        return kErrorInvalidParameter;
    }
    shifted = FileTime{static_cast<std::uint64_t>(ticks + offset)};
    return kErrorSuccess;
}

std::uint32_t splitFileTime(const FileTime& time, SystemTime& fields) {
    if (time.ticks > kMaxTicks) {
        return kErrorInvalidParameter;
    }
    const auto ticks = static_cast<std::int64_t>(time.ticks);
    const std::int64_t days = ticks / kTicksPerDay;
    const std::int64_t inDay = ticks % kTicksPerDay;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days - kDaysFrom1601To1970, year, month, day);
    SystemTime result;
    result.year = static_cast<std::uint16_t>(year);
    result.month = static_cast<std::uint16_t>(month);
    result.day = static_cast<std::uint16_t>(day);
    result.dayOfWeek = static_cast<std::uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday
    const std::int64_t seconds = inDay / static_cast<std::int64_t>(kTicksPerSecond);
    result.hour = static_cast<std::uint16_t>(seconds / 3600);
    result.minute = static_cast<std::uint16_t>(seconds / 60 % 60);
    result.second = static_cast<std::uint16_t>(seconds % 60);
    result.milliseconds =
        static_cast<std::uint16_t>(inDay % static_cast<std::int64_t>(kTicksPerSecond) / 10000);
    fields = result;
    return kErrorSuccess;
}

std::uint32_t joinSystemTime(const SystemTime& fields, FileTime& time) {
    if (fields.year < 1601 || fields.year > 30827 || fields.month < 1 || fields.month > 12 ||
        fields.day < 1 || fields.day > daysInMonth(fields.year, fields.month) || fields.hour > 23 ||
        fields.minute > 59 || fields.second > 59 || fields.milliseconds > 999) {
        return kErrorInvalidParameter;
    }
    const std::int64_t days = daysFromCivil(fields.year, fields.month, fields.day) + kDaysFrom1601To1970;
    const std::int64_t seconds =
        days * kSecondsPerDay + fields.hour * 3600 + fields.minute * 60 + fields.second;
    time = FileTime{static_cast<std::uint64_t>(seconds) * kTicksPerSecond + fields.milliseconds * 10000u};
    return kErrorSuccess;
}

// ---- Volumes ----

bool parseMountInfoLine(const std::string& line, MountEntry& entry) {
    // id parent major:minor root mount-point options [optional fields...] - fstype source super-options
    std::istringstream in(line);
    std::string id;
    std::string parent;
    std::string device;
    std::string root;
    std::string mountPoint;
    std::string options;
    if (!(in >> id >> parent >> device >> root >> mountPoint >> options)) {
        return false;
    }
    std::string field;
    while (in >> field && field != "-") {
    }
    std::string fsType;
    std::string source;
    if (field != "-" || !(in >> fsType)) {
        return false;
    }
    in >> source;
    const std::size_t colon = device.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    MountEntry result;
    try {
        result.major = static_cast<unsigned>(std::stoul(device.substr(0, colon)));
        result.minor = static_cast<unsigned>(std::stoul(device.substr(colon + 1)));
    } catch (const std::exception&) {
        return false;
    }
    result.mountPoint = unescapeMountField(mountPoint);
    result.fsType = unescapeMountField(fsType);
    result.source = unescapeMountField(source);
    entry = std::move(result);
    return true;
}

const MountEntry* mountFor(const std::vector<MountEntry>& mounts, const std::string& path) {
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : mounts) {
        if (holdsPath(entry.mountPoint, path) &&
            (best == nullptr || entry.mountPoint.size() >= best->mountPoint.size())) {
            best = &entry;
        }
    }
    return best;
}

std::uint32_t driveTypeForFileSystem(const std::string& fsType, bool removableDevice) {
    static const char* const kRemote[] = {"nfs",  "nfs4",   "cifs",      "smb3",       "smbfs",      "ncpfs",
                                          "afs",  "9p",     "ceph",      "glusterfs",  "fuse.sshfs", "davfs",
                                          "coda", "lustre", "fuse.s3fs", "fuse.rclone"};
    if (std::find(std::begin(kRemote), std::end(kRemote), fsType) != std::end(kRemote)) {
        return kDriveRemote;
    }
    if (fsType == "iso9660" || fsType == "udf") {
        return kDriveCdrom;
    }
    if (fsType == "tmpfs" || fsType == "ramfs") {
        return kDriveRamdisk;
    }
    return removableDevice ? kDriveRemovable : kDriveFixed;
}

bool serialFromText(const std::string& text, std::uint32_t& serial) {
    std::string digits;
    for (const char c : text) {
        if (c == '-') {
            continue;
        }
        if (hexValue(c) < 0) {
            return false;
        }
        digits.push_back(c);
    }
    std::string chosen;
    if (digits.size() == 8) {
        chosen = digits;
    } else if (digits.size() == 16) {
        chosen = digits.substr(8);
    } else if (digits.size() == 32) {
        chosen = digits.substr(0, 8);
    } else {
        return false;
    }
    std::uint32_t value = 0;
    for (const char c : chosen) {
        value = (value << 4) | static_cast<std::uint32_t>(hexValue(c));
    }
    serial = value;
    return true;
}

std::string unescapeDeviceName(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hexValue(name[i + 2]) >= 0 &&
            hexValue(name[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hexValue(name[i + 2]) * 16 + hexValue(name[i + 3])));
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

Text16 labelFromFileText(const std::string& text) {
    const std::size_t end = text.find_first_of("\r\n");
    return decodeFileName(text.substr(0, end));
}

} // namespace UTIL::fs
