// SPDX-License-Identifier: Apache-2.0
// zavutil's output: JSON text, checked writes, failure lines.
#include "Output.h"

#include "QRXHost.h"
#include "System.h"
#include "ZAVResult.h"
#include "ZAVUtf8.h"
#include "ZAVWin32Errors.h"

#include <cerrno>
#include <cstdio>

namespace zavutil {

namespace {

/// The meaning of each of the library's codes, as a user reads it.
const char* codeMeaning(std::int32_t code) {
    switch (code) {
    case E_OUTOFMEMORY:
        return "out of memory";
    case E_INVALIDARG:
        return "an argument is missing, empty or malformed";
    case E_POINTER:
        return "no object given, or no full path can be formed";
    case E_UNEXPECTED:
        return "an unexpected failure";
    case ZAV_E_NOSTRING:
        return "no string object, or the library is not started";
    case ZAV_E_INVALIDPATH:
        return "the path cannot be resolved or is not rooted";
    case ZAV_E_DIRNOTFOUND:
        return "a directory does not exist";
    default:
        return "a failure of the host";
    }
}

/// The names of the reference host's own failure codes.
const char* hostCodeName(std::int32_t code) {
    switch (code) {
    case QRX_E_NOTIMPL:
        return "QRX_E_NOTIMPL";
    case QRX_E_NOINTERFACE:
        return "QRX_E_NOINTERFACE";
    case QRX_E_POINTER:
        return "QRX_E_POINTER";
    case QRX_E_INVALIDARG:
        return "QRX_E_INVALIDARG";
    case QRX_E_OUTOFMEMORY:
        return "QRX_E_OUTOFMEMORY";
    case QRX_E_FAIL:
        return "QRX_E_FAIL";
    case QRX_E_CLASSNOTREG:
        return "QRX_E_CLASSNOTREG";
    case QRX_E_BUFFERTOOSMALL:
        return "QRX_E_BUFFERTOOSMALL";
    default:
        return nullptr;
    }
}

struct Win32Error {
    std::uint32_t number;
    const char* name;
    const char* meaning;
};

/// The system errors that a search or a volume reports most.
constexpr Win32Error kWin32Errors[] = {
    {zav::kErrorFileNotFound, "ERROR_FILE_NOT_FOUND", "no such file"},
    {zav::kErrorPathNotFound, "ERROR_PATH_NOT_FOUND", "no such directory"},
    {zav::kErrorTooManyOpenFiles, "ERROR_TOO_MANY_OPEN_FILES", "too many open files"},
    {zav::kErrorAccessDenied, "ERROR_ACCESS_DENIED", "access denied"},
    {zav::kErrorNotEnoughMemory, "ERROR_NOT_ENOUGH_MEMORY", "out of memory"},
    {zav::kErrorNotReady, "ERROR_NOT_READY", "the drive has no medium"},
    {zav::kErrorGenFailure, "ERROR_GEN_FAILURE", "a failure of the system"},
    {zav::kErrorBadNetPath, "ERROR_BAD_NETPATH", "the network path cannot be reached"},
    {zav::kErrorInvalidName, "ERROR_INVALID_NAME", "the path is malformed"},
    {zav::kErrorFilenameTooLong, "ERROR_FILENAME_EXCED_RANGE", "the path is too long"},
    {zav::kErrorDirectory, "ERROR_DIRECTORY", "not a directory"},
    {zav::kErrorCantResolveName, "ERROR_CANT_RESOLVE_FILENAME", "the path's links loop"},
};

constexpr std::uint32_t kWin32Facility = 0x80070000u;

const Win32Error* win32Error(std::int32_t code) {
    const auto bits = static_cast<std::uint32_t>(code);
    if ((bits & 0xFFFF0000u) != kWin32Facility) {
        return nullptr;
    }
    for (const Win32Error& error : kWin32Errors) {
        if (error.number == (bits & 0xFFFFu)) {
            return &error;
        }
    }
    return nullptr;
}

/// Throws WriteError when standard output has failed.
void checkOutput() {
    if (std::ferror(stdout)) {
        const int error = errno != 0 ? errno : EIO;
        std::clearerr(stdout);
        throw WriteError{error};
    }
}

} // namespace

std::string jsonText(const Json& value) {
    // Strings and keys through jsonString, so that every document keeps a name's bytes as a listing does;
    // numbers, booleans and null as the library writes them.
    switch (value.type()) {
    case Json::value_t::object: {
        std::string out = "{";
        for (auto member = value.begin(); member != value.end(); ++member) {
            out += out.size() > 1 ? "," : "";
            out += jsonString(member.key());
            out += ':';
            out += jsonText(member.value());
        }
        return out + '}';
    }
    case Json::value_t::array: {
        std::string out = "[";
        for (const Json& element : value) {
            out += out.size() > 1 ? "," : "";
            out += jsonText(element);
        }
        return out + ']';
    }
    case Json::value_t::string:
        return jsonString(value.get_ref<const std::string&>());
    default:
        return value.dump();
    }
}

std::string jsonString(std::string_view text) {
    // Hand-written for the listing's sake: measured faster than a nlohmann value per entry. Escapes are
    // those of jsonText; a byte that is not UTF-8 is written as the lone surrogate that stands for it.
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
            std::size_t end = i + 1;
            while (end < text.size()) {
                const auto c = static_cast<unsigned char>(text[end]);
                if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') {
                    break;
                }
                ++end;
            }
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        if (byte < 0x80) {
            switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            }
            }
            ++i;
            continue;
        }
        // A UTF-8 sequence passes whole when it is well-formed (no overlong form, no surrogate, nothing past
        // U+10FFFF); otherwise its first byte is written as \udcXX (a name's byte that is not UTF-8, which a
        // reader decoding with surrogateescape turns back into the byte) and the scan goes on after it.
        std::uint32_t codePoint = 0;
        const std::size_t length = zav::decodeUtf8(text.data(), text.size(), i, codePoint);
        if (length != 0) {
            out.append(text, i, length);
            i += length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", 0xDC00u + byte);
            out += escaped;
            ++i;
        }
    }
    out += '"';
    return out;
}

void printText(std::string_view text) {
    errno = 0;
    if (!writeText(stdout, text) && !std::ferror(stdout)) {
        // Refused by the console itself, which leaves the C stream as it was.
        throw WriteError{errno != 0 ? errno : EIO};
    }
    checkOutput();
}

void printLine(std::string_view line) {
    printText(line);
    printText("\n");
}

void printValue(std::string_view value) {
    printLine(shownOnTerminal(value));
}

namespace {

/// The format characters that reorder or hide text on a terminal: U+200B..U+200F, U+202A..U+202E,
/// U+2066..U+2069, U+2028, U+2029.
bool isFormatCharacter(std::uint32_t codePoint) {
    return (codePoint >= 0x200B && codePoint <= 0x200F) || (codePoint >= 0x202A && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069) || codePoint == 0x2028 || codePoint == 0x2029;
}

/// The length of the piece at `text[at]` that a terminal must not see raw (a control character, a byte
/// that is not UTF-8, a format character); 0 when the character there is shown as it is. `*pLength` is the
/// character's length in either case.
std::size_t escapedLength(std::string_view text, std::size_t at, std::size_t* pLength) {
    const auto byte = static_cast<unsigned char>(text[at]);
    *pLength = 1;
    if (byte < 0x80) {
        return byte < 0x20 || byte == 0x7F ? 1 : 0;
    }
    std::uint32_t codePoint = 0;
    const std::size_t length = zav::decodeUtf8(text.data(), text.size(), at, codePoint);
    if (length == 0) {
        return 1;
    }
    *pLength = length;
    return codePoint < 0xA0 || isFormatCharacter(codePoint) ? length : 0;
}

} // namespace

std::string terminalText(std::string_view text) {
    bool escapes = false;
    for (std::size_t i = 0, length = 0; i < text.size() && !escapes; i += length) {
        escapes = escapedLength(text, i, &length) != 0;
    }
    if (!escapes) {
        return std::string(text);
    }
    std::string out;
    const auto octal = [&out](unsigned char byte) {
        const char digits[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                               static_cast<char>('0' + ((byte >> 3) & 7)), static_cast<char>('0' + (byte & 7))};
        out.append(digits, sizeof digits);
    };
    for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
        const std::size_t escaped = escapedLength(text, i, &length);
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
        } else if (escaped == 0) {
            out.append(text.substr(i, length));
        } else if (byte >= 7 && byte <= 13) {
            static const char letters[] = "abtnvfr";
            out += '\\';
            out += letters[byte - 7];
        } else {
            for (std::size_t k = 0; k < escaped; ++k) {
                octal(static_cast<unsigned char>(text[i + k]));
            }
        }
    }
    return out;
}

std::string shownOnTerminal(std::string_view text) {
    static const bool terminal = stdoutIsTerminal();
    return terminal ? terminalText(text) : std::string(text);
}

std::string shownOnErrorTerminal(std::string_view text) {
    static const bool terminal = stderrIsTerminal();
    return terminal ? terminalText(text) : std::string(text);
}

void finishOutput() {
    // A write that failed earlier (a flush of std::cout by CLI11) has left its errno.
    if (!std::ferror(stdout)) {
        errno = 0;
        std::fflush(stdout);
    }
    checkOutput();
}

std::int32_t win32Code(std::uint32_t error) {
    return static_cast<std::int32_t>(kWin32Facility | (error & 0xFFFFu));
}

Failure searchFailure(std::uint32_t error, const std::string& pattern, const std::string& subject) {
    constexpr std::uint32_t kErrorInvalidName = 123;
    constexpr std::uint32_t kErrorFilenameExcedRange = 206;
    if (error != kErrorInvalidName && error != kErrorFilenameExcedRange) {
        return Failure{win32Code(error), subject, ""};
    }
    std::size_t characters = 0; // code points; a byte that is not UTF-8 counts as one
    for (std::size_t at = 0; at < pattern.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = zav::decodeUtf8(pattern.data(), pattern.size(), at, codePoint);
        at += length == 0 ? 1 : length;
        ++characters;
    }
    return Failure{win32Code(error), "pattern '" + pattern + "' in " + subject,
                   error == kErrorInvalidName
                       ? "the pattern is no valid name"
                       : "the pattern is too long: " + std::to_string(characters) +
                             " characters, where a name has at most 255 and a path a limit of the system"};
}

std::string codeName(std::int32_t code) {
    if (const char* name = ZAVResultName(code)) {
        return name;
    }
    if (const char* name = hostCodeName(code)) {
        return name;
    }
    if (const Win32Error* error = win32Error(code)) {
        return error->name;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    return hex;
}

std::string failureLine(std::string_view command, const Failure& failure) {
    std::string line = "zavutil: ";
    line += command;
    line += ": ";
    if (failure.code == 0) {
        // A failure of the tool's own work, with no result code: the detail says it all.
        line += failure.detail;
        if (!failure.subject.empty()) {
            line += ": ";
            line += failure.subject;
        }
        return line;
    }
    line += codeName(failure.code);
    line += " (";
    if (!failure.detail.empty()) {
        line += failure.detail;
    } else if (const Win32Error* error = win32Error(failure.code)) {
        line += error->meaning;
    } else {
        line += codeMeaning(failure.code);
    }
    line += ")";
    if (!failure.subject.empty()) {
        line += ": ";
        line += failure.subject;
    }
    return line;
}

} // namespace zavutil
