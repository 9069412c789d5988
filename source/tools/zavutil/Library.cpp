// zavutil's start-up of the library on the reference host, and host strings to and from UTF-8.
#include "Library.h"

#include "Output.h"
#include "Platform.h"
#include "QRXHost.h"
#include "System.h"
#include "ZAVLogFileName.h"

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

UTIL::ZAVString hostString(const std::string& text) {
    return UTIL::ZAVString(reinterpret_cast<const unsigned char*>(text.c_str()));
}

std::string takeText(IQRXString* object) {
    if (object == nullptr) {
        return {};
    }
    UTIL::ZAVString text(object, 1);
    text.ConvertTo(kUnicodeTypeUTF8);
    const unsigned char* bytes = text.GetUTF8String();
    return bytes != nullptr ? reinterpret_cast<const char*>(bytes) : "";
}

} // namespace zavutil
