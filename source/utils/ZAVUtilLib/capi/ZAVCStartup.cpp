// SPDX-License-Identifier: Apache-2.0
// The C interface: result names, start-up and shutdown, and logging.
#include "capi/ZAVCBoundary.h"

#include "platform/ZAVFileSystem.h"
#include "platform/ZAVHostModule.h"
#include "startup/ZAVStartupInternal.h"
#include "ZAVDriveMapping.h"
#include "ZAVFileNameCodec.h"
#if !defined(_WIN32)
#include "ZAVLogPlacePosix.h"
#endif
#include "ZAVHostRef.h"
#include "ZAVLogger.h"
#include "ZAVStartup.h"
#include "ZAVString.h"
#include "ZAVVersion.h"

using namespace UTIL::capi;

namespace {

/// A logger handle's object: the module logger and the turn of calls on it.
struct LoggerBox {
    std::mutex lock;
    UTIL::ZAVLogger logger;
};

using Loggers = HandleTable<LoggerBox>;

/// The log directory as ZAVInitialize takes it: on Linux a native absolute directory in the Windows form of
/// the drive that holds it, as the tool hands it over, so that the log stays there whatever drive the current
/// directory is on.
std::string libraryLogDir(const char* logDir) {
#if !defined(_WIN32)
    std::string windows;
    if (logDir[0] == '/' &&
        zav::windowsPathOfNative(logDir, zav::driveMapFromEnvironment(), windows) == zav::kErrorSuccess) {
        return windows;
    }
#endif
    return logDir;
}

std::int32_t startWith(IQRXComponentFactory* factory, const char* logDir) {
    if (logDir == nullptr) {
        return ZAVInitialize(factory);
    }
    std::string dir = libraryLogDir(logDir);
    return ZAVInitialize(factory, reinterpret_cast<unsigned char*>(dir.data()));
}

/// Where the file of the library's log name `name` is: on Linux the native path the sink writes, found as
/// the file-system layer places a Windows path and as the reference host's sink places a log in a shared
/// directory; elsewhere (or when it cannot be placed) the name itself.
std::string nativeLogPath(const std::string& name) {
#if defined(_WIN32)
    return name;
#else
    Text16 current;
    if (UTIL::fs::getCurrentDirectory(current) != zav::kErrorSuccess) {
        return name;
    }
    zav::WindowsPath resolved;
    if (zav::resolveWindowsPath(zav::decodeFileName(name), current, resolved) != zav::kErrorSuccess) {
        return name;
    }
    std::string native;
    if (zav::posixPathFor(resolved, zav::driveMapFromEnvironment(), native) != zav::kErrorSuccess) {
        return name;
    }
    return zav::logFilePlace(native); // in the user's own directory where the directory is shared
#endif
}

} // namespace

extern "C" {

const char* ZAV_CALL zav_result_name(int32_t code) {
    return ZAVResultName(code);
}

const char* ZAV_CALL zav_version(void) {
    return ZAVUTILLIB_VERSION;
}

int32_t ZAV_CALL zav_start(const char* log_dir_utf8) {
    return boundary([&] {
        UTIL::HostRef<IQRXComponentFactory> factory;
        CheckResult(UTIL::createReferenceHostFactory(factory.receive()));
        return startWith(factory.get(), log_dir_utf8);
    });
}

int32_t ZAV_CALL zav_start_with_factory(void* component_factory, const char* log_dir_utf8) {
    if (component_factory == nullptr) {
        return E_INVALIDARG;
    }
    return boundary([&] { return startWith(static_cast<IQRXComponentFactory*>(component_factory), log_dir_utf8); });
}

void ZAV_CALL zav_stop(void) {
    ZAVTerminate();
}

int32_t ZAV_CALL zav_logger_open(const char* module_utf8, zav_logger** logger) {
    if (module_utf8 == nullptr || module_utf8[0] == '\0' || logger == nullptr) {
        return E_INVALIDARG;
    }
    return boundary([&] {
        if (!libraryStarted()) {
            return ZAV_E_NOSTRING;
        }
        auto box = std::make_shared<LoggerBox>();
        const UTIL::ZAVString name(reinterpret_cast<const unsigned char*>(module_utf8));
        box->logger.SetName(name.InArg());
        *logger = reinterpret_cast<zav_logger*>(Loggers::instance().add(std::move(box)));
        return 0;
    });
}

void ZAV_CALL zav_logger_close(zav_logger* logger) {
    (void)boundary([&] {
        Loggers::instance().remove(logger);
        return 0;
    });
}

int32_t ZAV_CALL zav_logger_write(zav_logger* logger, uint32_t level, const char* text_utf8) {
    if (text_utf8 == nullptr) {
        return E_INVALIDARG;
    }
    return boundary([&] {
        const std::shared_ptr<LoggerBox> box = Loggers::instance().find(logger);
        if (box == nullptr) {
            return E_INVALIDARG;
        }
        if (!libraryStarted()) {
            return ZAV_E_NOSTRING;
        }
        std::lock_guard<std::mutex> hold(box->lock);
        // The text is an argument of "%s", never a format: a "%" in it is written as it stands.
        box->logger.Write(static_cast<_qrxDebugLevel>(level), reinterpret_cast<const unsigned char*>("%s"),
                          text_utf8);
        return 0;
    });
}

int32_t ZAV_CALL zav_log_level(uint32_t* level) {
    if (level == nullptr) {
        return E_INVALIDARG;
    }
    return boundary([&] {
        if (!libraryStarted()) {
            return ZAV_E_NOSTRING;
        }
        *level = UTIL::ZAVLogger().GetLogLevel();
        return 0;
    });
}

int32_t ZAV_CALL zav_set_log_level(uint32_t level) {
    return boundary([&] {
        if (!libraryStarted()) {
            return ZAV_E_NOSTRING;
        }
        UTIL::ZAVLogger().SetLogLevel(level);
        return 0;
    });
}

int32_t ZAV_CALL zav_log_file_path(char* out, size_t size, size_t* needed) {
    return boundary([&] {
        const std::string name = UTIL::startedLogFilePath();
        if (name.empty()) {
            return ZAV_E_NOSTRING;
        }
        return writeText(nativeLogPath(name), out, size, needed);
    });
}

} // extern "C"
