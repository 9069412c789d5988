// SPDX-License-Identifier: Apache-2.0
// Fuzzes the log sink's format parsing: any UTF-8, UTF-16 or UTF-32 format, with arguments that every
// conversion can read safely.
#include "FuzzHost.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace fuzzsupport;

/// At most this many conversions per format, each given one argument.
constexpr int kMaxConversions = 16;

/// Text that reads as "ab" in UTF-8, UTF-16 and UTF-32 alike (it is zero from its third byte on), so that
/// every %s, %S, %hs and %ls finds a terminated text.
alignas(8) const unsigned char kArgumentText[16] = {'a', 'b'};

/// The log file's directory, made for the run and removed when it ends.
std::string gDirectory;
/// The file the sink writes, as it names it.
std::string gFile;

void removeLog() {
    std::remove(gFile.c_str());
    // The user's own directory that the sink makes where the temporary directory is shared, if any.
    const std::size_t slash = gFile.rfind('/');
    if (slash != std::string::npos && gFile.compare(0, slash, gDirectory) != 0) {
        ::rmdir(gFile.substr(0, slash).c_str());
    }
    ::rmdir(gDirectory.c_str());
}

IQRXLogger* sink() {
    static IQRXLogger* made = [] {
        IQRXLogger* logger = nullptr;
        check(hostFactory()->CreateComponent(kLoggerClassID, nullptr, kLoggerIID,
                                             reinterpret_cast<void**>(&logger)) == 0);
        // A regular file of the run's own (the sink opens no device), emptied now and then.
        char directory[] = "/tmp/fuzz_log_format-XXXXXX";
        check(::mkdtemp(directory) != nullptr);
        gDirectory = directory;
        const std::string path = gDirectory + "/fuzz.log";
        IQRXString* text = newString();
        check(text->AssignUTF8(kUnicodeTypeUTF8, reinterpret_cast<const unsigned char*>(path.c_str()),
                               static_cast<std::uint32_t>(path.size() + 1)) == 0);
        check(logger->SetLogFile(text) == 0);
        text->Release();
        gFile = QRXLogFileOpened();
        std::atexit(removeLog);
        return logger;
    }();
    return made;
}

/// The format's units with the ones that would make the arguments unsafe replaced: '*' (a width taken from
/// an argument) by '1', digits after the third in a row by 'x' (no width or precision above 999), and every
/// '%' after the kMaxConversions-th by '_'. The result ends with a zero unit.
template <class Unit>
std::vector<Unit> safeFormat(std::vector<Unit> units) {
    int percents = 0;
    int digits = 0;
    for (Unit& unit : units) {
        if (unit == '*') {
            unit = '1';
        }
        if (unit >= '0' && unit <= '9') {
            if (++digits > 3) {
                unit = 'x';
            }
        } else {
            digits = 0;
        }
        if (unit == '%' && ++percents > kMaxConversions) {
            unit = '_';
        }
    }
    units.push_back(0);
    return units;
}

#define ARGUMENTS_16                                                                                         \
    kArgumentText, kArgumentText, kArgumentText, kArgumentText, kArgumentText, kArgumentText, kArgumentText, \
        kArgumentText, kArgumentText, kArgumentText, kArgumentText, kArgumentText, kArgumentText,            \
        kArgumentText, kArgumentText, kArgumentText

std::int32_t logUTF16(const unsigned short* module, const unsigned short* format, ...) {
    va_list args;
    va_start(args, format);
    const std::int32_t result = sink()->LogVUTF16(kDebugLevelInfo, module, format, args);
    va_end(args);
    return result;
}

std::int32_t logUTF32(const std::uint32_t* module, const std::uint32_t* format, ...) {
    va_list args;
    va_start(args, format);
    const std::int32_t result = sink()->LogVUTF32(kDebugLevelInfo, module, format, args);
    va_end(args);
    return result;
}

template <class Unit>
std::vector<Unit> unitsOf(const std::uint8_t* data, std::size_t size) {
    std::vector<Unit> units(size / sizeof(Unit));
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t unit = 0;
        for (std::size_t b = 0; b < sizeof(Unit); ++b) {
            unit |= static_cast<std::uint32_t>(data[i * sizeof(Unit) + b]) << (8 * b);
        }
        units[i] = static_cast<Unit>(unit);
    }
    return units;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int encoding = (data[0] & 3) % 3; // 0 and 3: UTF-8, 1: UTF-16, 2: UTF-32
    const bool named = (data[0] & 4) != 0;
    ++data;
    --size;
    std::int32_t result = 0;
    if (encoding == 0) {
        const std::vector<unsigned char> format = safeFormat(std::vector<unsigned char>(data, data + size));
        const unsigned char module[] = "Fuzz";
        result = sink()->Log(kDebugLevelInfo, named ? module : nullptr, format.data(), ARGUMENTS_16);
    } else if (encoding == 1) {
        const std::vector<unsigned short> format = safeFormat(unitsOf<unsigned short>(data, size));
        const unsigned short module[] = {'F', 'u', 'z', 'z', 0};
        result = logUTF16(named ? module : nullptr, format.data(), ARGUMENTS_16);
    } else {
        const std::vector<std::uint32_t> format = safeFormat(unitsOf<std::uint32_t>(data, size));
        const std::uint32_t module[] = {'F', 'u', 'z', 'z', 0};
        result = logUTF32(named ? module : nullptr, format.data(), ARGUMENTS_16);
    }
    // Written (0); never a failure.
    check(result == 0);
    static int lines = 0;
    if (++lines % 4096 == 0) {
        check(::truncate(gFile.c_str(), 0) == 0); // the run's file stays small
    }
    return 0;
}
