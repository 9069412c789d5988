// SPDX-License-Identifier: Apache-2.0
// ZAVLogger: module-named messages to the process's one log sink.
#include "ZAVLogger.h"

#include "core/ZAVAssert.h"
#include "startup/ZAVGlobals.h"
#include "ZAVResult.h"
#include "ZAVString.h"

#include <cstdarg>
#include <cstring>

namespace UTIL {
namespace {

/// A copy of `source`'s bytes with its terminating zero byte, or null for null.
unsigned char* copyName(const unsigned char* source) {
    if (source == nullptr) {
        return nullptr;
    }
    const std::size_t size = std::strlen(reinterpret_cast<const char*>(source)) + 1;
    auto* copy = new unsigned char[size];
    std::memcpy(copy, source, size);
    return copy;
}

/// A new array with the UTF-8 text of `moduleName` and its terminating zero byte. Throws the ZAVString
/// failure (ZAV_E_NOSTRING for a null name or, when converting, without a started library).
unsigned char* nameFrom(IQRXString* moduleName) {
    const ZAVString utf8(kUnicodeTypeUTF8, moduleName);
    const std::uint32_t size = utf8.GetByteCount();
    const unsigned char* text = utf8.GetUTF8String();
    auto* name = new unsigned char[size != 0 ? size : 1];
    if (size != 0 && text != nullptr) {
        std::memcpy(name, text, size);
        name[size - 1] =
            0; // the count includes the zero byte; keep the copy terminated whatever the host said
    } else {
        name[0] = 0;
    }
    return name;
}

constexpr unsigned short kEmptyUTF16[] = {0};
constexpr std::uint32_t kEmptyUTF32[] = {0};

} // namespace

ZAVLogger::ZAVLogger(IQRXString* moduleName) : _moduleName(nullptr) {
    if (moduleName != nullptr) {
        _moduleName = nameFrom(moduleName);
    }
}

ZAVLogger::ZAVLogger(const ZAVLogger& other) : _moduleName(copyName(other._moduleName)) {}

ZAVLogger::~ZAVLogger() {
    delete[] _moduleName;
}

ZAVLogger& ZAVLogger::operator=(const ZAVLogger& other) {
    if (this != &other) {
        unsigned char* copy = copyName(other._moduleName);
        delete[] _moduleName;
        _moduleName = copy;
    }
    return *this;
}

void ZAVLogger::SetName(IQRXString* moduleName) {
    ZAV_ASSERT(moduleName != NULL);
    delete[] _moduleName;
    _moduleName = nullptr;
    // A null name goes on to the ZAVString step, which throws ZAV_E_NOSTRING and leaves the logger unnamed.
    _moduleName = nameFrom(moduleName);
}

void ZAVLogger::SetLogLevel(std::uint32_t level) {
    if (!ZAV_ASSERT(gpLogger != NULL)) {
        return;
    }
    CheckResult(gpLogger->SetLogLevel(level));
}

std::uint32_t ZAVLogger::GetLogLevel() {
    if (!ZAV_ASSERT(gpLogger != NULL)) {
        return 0;
    }
    return gpLogger->GetLogLevel();
}

void ZAVLogger::Write(_qrxDebugLevel level, const unsigned char* format, ...) {
    if (!ZAV_ASSERT(gpLogger != NULL)) {
        return;
    }
    va_list args;
    va_start(args, format);
    gpLogger->LogV(level, _moduleName, format, args);
    va_end(args);
}

void ZAVLogger::Write(_qrxDebugLevel level, const unsigned short* format, ...) {
    if (!ZAV_ASSERT(gpLogger != NULL)) {
        throw ZAV_E_NOSTRING; // not started: no string class object to convert the name with
    }
    if (_moduleName == nullptr) {
        va_list args;
        va_start(args, format);
        gpLogger->LogVUTF16(level, kEmptyUTF16, format, args);
        va_end(args);
        return;
    }
    ZAVString name(_moduleName);
    name.ConvertTo(kUnicodeTypeUTF16);
    const auto* module = name.GetUTF16String();
    va_list args;
    va_start(args, format);
    gpLogger->LogVUTF16(level, module, format, args);
    va_end(args);
}

void ZAVLogger::Write(_qrxDebugLevel level, const std::uint32_t* format, ...) {
    if (!ZAV_ASSERT(gpLogger != NULL)) {
        throw ZAV_E_NOSTRING; // not started: no string class object to convert the name with
    }
    if (_moduleName == nullptr) {
        va_list args;
        va_start(args, format);
        gpLogger->LogVUTF32(level, kEmptyUTF32, format, args);
        va_end(args);
        return;
    }
    ZAVString name(_moduleName);
    name.ConvertTo(kUnicodeTypeUTF32);
    const auto* module = name.GetUTF32String();
    va_list args;
    va_start(args, format);
    gpLogger->LogVUTF32(level, module, format, args);
    va_end(args);
}

} // namespace UTIL
