// SPDX-License-Identifier: Apache-2.0
// Library start-up and shutdown: the process-wide services and their reference count.
#include "core/ZAVAssert.h"
#include "startup/ZAVGlobals.h"
#include "ZAVHostRef.h"
#include "ZAVLogFileName.h"
#include "ZAVResult.h"
#include "ZAVStartup.h"
#include "startup/ZAVStartupInternal.h"
#include "ZAVString.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <utility>

IQRXClassFactory* gpStringFactory = nullptr;
IQRXLogger* gpLogger = nullptr;

namespace {

/// The references that a started library holds, one each, from the first start-up to the last shutdown.
struct ServiceRefs {
    UTIL::HostRef<IQRXClassFactory> stringFactory;
    UTIL::HostRef<IQRXLogger> logger;
};

/// Never destroyed: a library still started when the process ends keeps its services, as process detach
/// leaves them (the host that made them may be unloaded by then).
union HeldServices {
    constexpr HeldServices() : refs() {}
    ~HeldServices() {}
    ServiceRefs refs;
} gServices;

/// The log file's name that the sink was given, for callers that ask where the log is: constructed in its
/// storage by the first start-up (a default string allocates nothing) and, like the services, never destroyed.
/// Read and written only while gInitLock is held.
alignas(std::string) unsigned char gLogFilePathStorage[sizeof(std::string)];
std::string* gLogFilePath = nullptr;

/// Changed only while gInitLock is held; atomic because ZAVTerminate reads it without the lock.
std::atomic<std::int32_t> gInitCount{0};

// gInitLock lives in static storage from process attach to process detach. Its pointer is published once
// the lock is constructed; the once flag makes a lazy first creation safe when several threads start at once.
alignas(std::recursive_mutex) unsigned char gInitLockStorage[sizeof(std::recursive_mutex)];
std::atomic<std::recursive_mutex*> gInitLock{nullptr};
std::once_flag gInitLockOnce;

std::time_t defaultClock() {
    return std::time(nullptr);
}
const char* defaultEnvironment(const char* name) {
    return std::getenv(name);
}

std::atomic<UTIL::ZAVClockFunction> gClock{&defaultClock};
std::atomic<UTIL::ZAVEnvironmentFunction> gEnvironment{&defaultEnvironment};

/// The lock, created on first use when the loader has not created it; null after process detach.
std::recursive_mutex* initLock() {
    std::recursive_mutex* lock = gInitLock.load(std::memory_order_acquire);
    if (lock == nullptr) {
        UTIL::processAttach();
        lock = gInitLock.load(std::memory_order_acquire);
    }
    return lock;
}

constexpr unsigned char kModuleName[] = "ZAVUtilLib";
constexpr unsigned char kStartupMessage[] = "ZAVUtilLib initialized";

/// The first start-up: the definition, the string class object, the sink, its file, its level and the first
/// message, in that order. Every failure is thrown as a result code.
void startServices(IQRXComponentFactory* pComponentFactory, const unsigned char* pLogDir) {
    UTIL::HostRef<IQRXDefinition> definition;
    CheckResult(
        pComponentFactory->GetDefinition(kStringDefinitionID, kDefinitionIID, definition.receiveVoid()));
    if (!definition) {
        throw E_POINTER;
    }

    QRXID stringClassID{};
    CheckResult(definition->GetAttribute(kClassIDAttributeID, kClassIDAttributeTypeID, &stringClassID,
                                         sizeof stringClassID));
    ServiceRefs& held = gServices.refs;
    CheckResult(
        pComponentFactory->GetClassObject(stringClassID, kClassFactoryIID, held.stringFactory.receiveVoid()));
    gpStringFactory = held.stringFactory.get();
    CheckResult(
        pComponentFactory->CreateComponent(kLoggerClassID, nullptr, kLoggerIID, held.logger.receiveVoid()));
    gpLogger = held.logger.get();
    if (gpLogger == nullptr) {
        // The factory reported success without a sink; every later step would call through null.
        throw E_POINTER;
    }

    std::string path = UTIL::makeLogFilePath(pLogDir);
    {
        const UTIL::ZAVString pathString(reinterpret_cast<const unsigned char*>(path.c_str()));
        CheckResult(gpLogger->SetLogFile(pathString.InArg()));
    }
    if (gLogFilePath == nullptr) {
        gLogFilePath = new (gLogFilePathStorage) std::string();
    }
    *gLogFilePath = std::move(path); // a move: no allocation that could fail after the file is set
    CheckResult(gpLogger->SetLogLevel(kDebugLevelInfo));
    {
        const UTIL::ZAVString message(kStartupMessage);
        gpLogger->Log(kDebugLevelInfo, kModuleName, message.GetUTF8String());
    }
}

} // namespace

namespace UTIL {

void processAttach() {
    std::call_once(gInitLockOnce, [] {
        gInitLock.store(new (gInitLockStorage) std::recursive_mutex(), std::memory_order_release);
    });
}

void processDetach() {
    std::recursive_mutex* lock = gInitLock.exchange(nullptr, std::memory_order_acq_rel);
    if (lock != nullptr) {
        lock->~recursive_mutex();
    }
}

void ReleaseServices() {
    ServiceRefs& held = gServices.refs;
    gpLogger = nullptr;
    if (held.logger) {
        HostRef<IQRXLogger> sink(std::move(held.logger));
        sink->Shutdown();
    }
    gpStringFactory = nullptr;
    held.stringFactory.reset();
    if (gLogFilePath != nullptr) {
        std::string().swap(*gLogFilePath);
    }
}

std::string startedLogFilePath() {
    std::recursive_mutex* lock = initLock();
    if (lock == nullptr) {
        return {};
    }
    std::lock_guard<std::recursive_mutex> guard(*lock);
    return gInitCount.load(std::memory_order_relaxed) != 0 && gLogFilePath != nullptr ? *gLogFilePath
                                                                                      : std::string();
}

std::int32_t initCount() {
    return gInitCount.load(std::memory_order_acquire);
}

ZAVClockFunction setStartupClock(ZAVClockFunction clock) {
    return gClock.exchange(clock != nullptr ? clock : &defaultClock);
}

ZAVEnvironmentFunction setStartupEnvironment(ZAVEnvironmentFunction environment) {
    return gEnvironment.exchange(environment != nullptr ? environment : &defaultEnvironment);
}

std::string makeLogFilePath(const unsigned char* pLogDir) {
    std::tm local{};
    const bool dated = localCalendarTime(gClock.load()(), &local);

    const char* directory = reinterpret_cast<const char*>(pLogDir);
    if (directory == nullptr) {
        directory = gEnvironment.load()("TEMP");
    }
    std::string path;
    if (directory != nullptr) {
        path = directory;
        path += '\\';
    }
    path += zav::logFileName(dated ? &local : nullptr);
    return path;
}

} // namespace UTIL

std::int32_t ZAVInitialize(IQRXComponentFactory* pComponentFactory) {
    return ZAVInitialize(pComponentFactory, nullptr);
}

std::int32_t ZAVInitialize(IQRXComponentFactory* pComponentFactory, unsigned char* pLogDir) {
    if (!ZAV_ASSERT(pComponentFactory != NULL)) {
        return E_INVALIDARG;
    }
    std::recursive_mutex* lock = initLock();
    if (lock == nullptr) {
        return E_UNEXPECTED;
    }
    try {
        std::lock_guard<std::recursive_mutex> guard(*lock);
        if (gInitCount.load(std::memory_order_relaxed) != 0) {
            gInitCount.fetch_add(1, std::memory_order_relaxed);
            return 0;
        }
        gInitCount.store(1, std::memory_order_relaxed);
        std::int32_t result = 0;
        try {
            startServices(pComponentFactory, pLogDir);
        } catch (std::int32_t code) {
            result = code;
        } catch (...) {
            result = E_UNEXPECTED;
        }
        if (result < 0) {
            UTIL::ReleaseServices();
            gInitCount.fetch_sub(1, std::memory_order_relaxed);
        }
        return result;
    } catch (...) {
        // Only taking the lock itself can throw here (std::system_error).
        return E_UNEXPECTED;
    }
}

std::int32_t ZAVTerminate() {
    if (gInitCount.load(std::memory_order_acquire) == 0) {
        return 0;
    }
    std::recursive_mutex* lock = initLock();
    if (lock == nullptr) {
        return 0;
    }
    try {
        std::lock_guard<std::recursive_mutex> guard(*lock);
        // Tested again under the lock: two unbalanced calls that both saw 1 must not drive the count below 0.
        if (gInitCount.load(std::memory_order_relaxed) > 0 &&
            gInitCount.fetch_sub(1, std::memory_order_relaxed) == 1) {
            UTIL::ReleaseServices();
        }
    } catch (...) {
        // Taking the lock failed; shutdown never fails.
    }
    return 0;
}
