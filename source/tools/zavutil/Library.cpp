// zavutil's start-up of the library on the reference host, and host strings to and from the bytes of names.
#include "Library.h"

#include "Output.h"
#include "Platform.h"
#include "QRXHost.h"
#include "System.h"
#include "ZAVLogFileName.h"
#include "ZAVUtf8.h"

#include <cstdlib>
#include <ctime>

namespace zavutil {

namespace {

/// The log directory: --log-dir, else ZAVUTIL_LOG_DIR, else the user's own directory (made when missing),
/// so that the log never lands where another user's file can stop the run.
std::string chosenLogDir(const std::string& logDir) {
    if (!logDir.empty()) {
        return logDir;
    }
    const char* variable = std::getenv(kLogDirVariable);
    if (variable != nullptr && variable[0] != '\0') {
        return variable;
    }
    return defaultLogDirectory();
}

/// The library's file name for today.
std::string logFileName() {
    const std::time_t now = std::time(nullptr);
    return zav::logFileName(std::localtime(&now));
}

} // namespace

LibrarySession::LibrarySession(const std::string& logDir) {
    IQRXComponentFactory* factory = nullptr;
    const std::int32_t created = QRXCreateComponentFactory(&factory);
    if (created < 0 || factory == nullptr) {
        throw Failure{created < 0 ? created : E_POINTER, "", "the reference host gives no component factory"};
    }
    std::int32_t started = E_UNEXPECTED;
    std::string dir;
    try {
        dir = chosenLogDir(logDir);
        _logFile = logFileLocation(dir, logFileName());
        // The library names the log file in the Windows form, which the sink places through the drive
        // mapping: a native directory is handed over in that form, so that it stays where it is whatever
        // drive the current directory is on.
        const std::string libraryDir = toLibraryPath(dir);
        std::string bytes = libraryDir.empty() ? dir : libraryDir; // read only, through a mutable pointer
        started = ZAVInitialize(factory, reinterpret_cast<unsigned char*>(bytes.data()));
    } catch (...) {
        factory->Release();
        throw;
    }
    factory->Release(); // only borrowed by the start-up
    if (started < 0) {
        const std::string reason = logOpenFailure(dir, _logFile);
        throw Failure{started, _logFile,
                      reason.empty() ? "the library cannot start with this log file"
                                     : "the log file cannot be opened: " + reason};
    }
}

LibrarySession::~LibrarySession() {
    ZAVTerminate();
}

namespace {

// Names on disk are bytes: on the native build a byte that is not UTF-8 travels as U+DC80..U+DCFF, and the
// characters that Windows refuses in a name as U+F000 + their code, so the tool gives and takes every name
// whole. On Windows these units are characters of their own.
#if defined(_WIN32)
constexpr bool kMappedNames = false;
#else
constexpr bool kMappedNames = true;
#endif

// The length of the well-formed UTF-8 sequence at `text[at]` and its code point; 0 when none starts there.
std::size_t sequenceAt(const std::string& text, std::size_t at, std::uint32_t& codePoint) {
    return zav::decodeUtf8(text.data(), text.size(), at, codePoint);
}

void appendUtf8(std::string& out, std::uint32_t codePoint) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(zav::writeUtf8(bytes, codePoint) - bytes));
}

// The byte that a unit U+F000 + code stands for: a character that Windows refuses in a name, or a period or
// space that ends one; 0 for any other unit.
char mappedByte(std::uint32_t unit) {
    if (unit < 0xF001 || unit > 0xF07F) {
        return 0;
    }
    const auto code = static_cast<char>(unit - 0xF000);
    const bool refused = (code > 0 && code < 0x20) || std::string("\\:*?\"<>|. ").find(code) != std::string::npos;
    return refused ? code : 0;
}

} // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    std::uint32_t unused = 0;
    return sequenceAt(std::string(text.substr(at, 4)), 0, unused);
}

std::vector<unsigned short> textUnits(const std::string& text) {
    std::vector<unsigned short> units;
    units.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = sequenceAt(text, at, codePoint);
        if (length == 0) {
            units.push_back(static_cast<unsigned short>(0xDC00 + static_cast<unsigned char>(text[at])));
            ++at;
            continue;
        }
        if (codePoint >= 0x10000) {
            units.push_back(static_cast<unsigned short>(0xD800 + ((codePoint - 0x10000) >> 10)));
            units.push_back(static_cast<unsigned short>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<unsigned short>(codePoint));
        }
        at += length;
    }
    return units;
}

std::string unitsText(const unsigned short* units) {
    std::string out;
    for (std::size_t i = 0; units != nullptr && units[i] != 0; ++i) {
        std::uint32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out += static_cast<char>(unit - 0xDC00); // a byte of a name that is not UTF-8
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, 0xFFFD); // no byte stands for it
        } else if (const char byte = kMappedNames ? mappedByte(unit) : 0) {
            out += byte;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

UTIL::ZAVString hostString(const std::string& text) {
    std::vector<unsigned short> units = textUnits(text);
    units.push_back(0);
    return UTIL::ZAVString(static_cast<const unsigned short*>(units.data()));
}

std::string takeText(IQRXString* object) {
    if (object == nullptr) {
        return {};
    }
    UTIL::ZAVString text(object, 1);
    return textOf(text);
}

std::string textOf(UTIL::ZAVString& text) {
    text.ConvertTo(kUnicodeTypeUTF16);
    return unitsText(text.GetUTF16String());
}

} // namespace zavutil
