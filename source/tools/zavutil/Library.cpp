// SPDX-License-Identifier: Apache-2.0
// zavutil's start-up of the library on the reference host, and host strings to and from the bytes of names.
#include "Library.h"

#include "Output.h"
#include "Platform.h"
#include "QRXHost.h"
#include "System.h"
#include "ZAVUtf8.h"

#include <cstdio>
#include <cstdlib>

namespace zavutil {

namespace {

/// Writes a warning line to standard error, after what standard output holds, so that it shows in order.
void warn(const std::string& text) {
    std::fflush(stdout);
    writeText(stderr, "zavutil: warning: " + shownOnErrorTerminal(text) + "\n");
}

/// The log directory: --log-dir, else ZAVUTIL_LOG_DIR, else the user's own directory (made when missing).
/// Empty when there is to be no log: ZAVUTIL_LOG_DIR set but empty, or no directory of the user's own,
/// which is then told once.
std::string chosenLogDir(const std::string& logDir) {
    if (!logDir.empty()) {
        return logDir;
    }
    if (const char* variable = std::getenv(kLogDirVariable)) {
        return variable; // empty: no log
    }
    try {
        return defaultLogDirectory();
    } catch (const Failure& failure) {
        warn("no log: " + failure.detail + (failure.subject.empty() ? "" : ": " + failure.subject));
        return {};
    }
}

} // namespace

LibrarySession::LibrarySession(const std::string& logDir, bool noLog) {
    std::string dir = noLog ? std::string() : chosenLogDir(logDir);
    // The library's start-up needs its sink to take the log file's name: a log that cannot be opened, or
    // none at all, is the host's choice, so that the command still runs.
    IQRXComponentFactory* factory = nullptr;
    const std::int32_t created =
        QRXCreateComponentFactoryWithLogMode(dir.empty() ? kQRXLogFileOff : kQRXLogFileOptional, &factory);
    if (created < 0 || factory == nullptr) {
        throw Failure{created < 0 ? created : E_POINTER, "", "the reference host gives no component factory"};
    }
    std::int32_t started = E_UNEXPECTED;
    try {
        // The library names the log file in the Windows form, which the sink places through the drive
        // mapping: a native directory is handed over in that form, so that it stays where it is whatever
        // drive the current directory is on, and a relative one with its names read by their bytes (a "?",
        // a ":" or a final period), as a directory below a volume's root is.
        const std::string mapped = toLibraryPath(dir);
        const std::string libraryDir = mapped != dir ? mapped : toLibraryDir(dir);
        std::string bytes = libraryDir.empty() ? dir : libraryDir; // read only, through a mutable pointer
        started = ZAVInitialize(factory, reinterpret_cast<unsigned char*>(bytes.data()));
    } catch (...) {
        factory->Release();
        throw;
    }
    factory->Release(); // only borrowed by the start-up
    if (started < 0) {
        throw Failure{started, "", "the library cannot start"};
    }
    _logFile = QRXLogFileOpened();
    const std::string refused = QRXLogFileFailure();
    if (!dir.empty() && !refused.empty()) {
        warn("the log file cannot be opened, going on without it: " + refused);
    }
}

LibrarySession::~LibrarySession() {
    ZAVTerminate();
    // A line of the log that could not be written is told once; the command's own result stands.
    const std::string failed = QRXLogWriteFailure();
    if (!failed.empty()) {
        warn(failed);
    }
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

namespace {

/// unitsText, with the units U+F000 + a refused character given back as that character only when
/// `mapNames` (and the build maps names).
std::string unitsTextOf(const unsigned short* units, bool mapNames) {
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
        } else if (const char byte = kMappedNames && mapNames ? mappedByte(unit) : 0) {
            out += byte;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace

std::string unitsText(const unsigned short* units) {
    return unitsTextOf(units, true);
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

std::string takeUrlText(IQRXString* object) {
    if (object == nullptr) {
        return {};
    }
    UTIL::ZAVString text(object, 1);
    text.ConvertTo(kUnicodeTypeUTF16);
    return unitsTextOf(text.GetUTF16String(), false);
}

std::string textOf(UTIL::ZAVString& text) {
    text.ConvertTo(kUnicodeTypeUTF16);
    return unitsText(text.GetUTF16String());
}

} // namespace zavutil
