// zavutil's start-up of the library on the reference host, and host strings to and from UTF-8.
#include "Library.h"

#include "Output.h"
#include "Platform.h"
#include "QRXHost.h"
#include "ZAVLogFileName.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace zavutil {

namespace {

/// The log directory handed to the library; empty lets the library take TEMP.
std::string chosenLogDir(const std::string& logDir) {
    if (!logDir.empty() || std::getenv("TEMP") != nullptr) {
        return logDir;
    }
    std::error_code error;
    std::string dir = std::filesystem::temp_directory_path(error).string();
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) {
        dir.pop_back();
    }
    return dir;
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
    const std::string dir = chosenLogDir(logDir);
    // The library names the log file in the Windows form, which the sink places through the drive mapping:
    // a native directory (or TEMP) is handed over in that form, so that it stays where it is whatever
    // drive the current directory is on.
    const char* tempDir = std::getenv("TEMP");
    const std::string libraryDir = !dir.empty()           ? toLibraryPath(dir)
                                   : tempDir != nullptr ? toLibraryPath(tempDir)
                                                        : std::string();
    std::int32_t started;
    if (libraryDir.empty()) {
        started = ZAVInitialize(factory);
    } else {
        std::string bytes = libraryDir; // ZAVInitialize takes a mutable pointer; it reads the bytes only.
        started = ZAVInitialize(factory, reinterpret_cast<unsigned char*>(bytes.data()));
    }
    factory->Release(); // only borrowed by the start-up
    if (started < 0) {
        throw Failure{started, dir.empty() ? "" : "log directory " + dir, "the library cannot start"};
    }
    const char* temp = std::getenv("TEMP");
    const std::string name = logFileName();
    if (!dir.empty()) {
        _logFile = logFileLocation(dir, name);
    } else if (temp != nullptr) {
        _logFile = logFileLocation(temp, name);
    } else {
        _logFile = name;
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
