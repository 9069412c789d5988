// SPDX-License-Identifier: Apache-2.0
// ZAVLogger: module-named messages to the process's one log sink.
#include "ZAVLogger.h"

#include "core/ZAVAssert.h"
#include "startup/ZAVGlobals.h"
#include "ZAVResult.h"
#include "ZAVString.h"

#include <cstdarg>
#include <cstring>
#include <optional>
#include <type_traits>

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

/// The module name of a Write with a format of wide units (UTF-16 or UTF-32), and the sink call of that
/// width. The name is converted when made, before the caller starts its argument list, so that a failure is
/// thrown and nothing written; an unnamed logger gives the empty name and makes no host call.
template <class Unit>
class WideModuleName {
public:
    explicit WideModuleName(const unsigned char* moduleName) {
        if (!ZAV_ASSERT(gpLogger != NULL)) {
            throw ZAV_E_NOSTRING; // not started: no string class object to convert the name with
        }
        if (moduleName == nullptr) {
            return;
        }
        _name.emplace(moduleName);
        if constexpr (std::is_same_v<Unit, unsigned short>) {
            _name->ConvertTo(kUnicodeTypeUTF16);
            _text = _name->GetUTF16String();
        } else {
            _name->ConvertTo(kUnicodeTypeUTF32);
            _text = _name->GetUTF32String();
        }
    }

    void log(_qrxDebugLevel level, const Unit* format, va_list args) const {
        if constexpr (std::is_same_v<Unit, unsigned short>) {
            gpLogger->LogVUTF16(level, _text, format, args);
        } else {
            gpLogger->LogVUTF32(level, _text, format, args);
        }
    }

private:
    static constexpr Unit kEmpty[] = {0};
    std::optional<ZAVString> _name;
    const Unit* _text = kEmpty;
};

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
    const WideModuleName<unsigned short> module(_moduleName);
    va_list args;
    va_start(args, format);
    module.log(level, format, args);
    va_end(args);
}

void ZAVLogger::Write(_qrxDebugLevel level, const std::uint32_t* format, ...) {
    const WideModuleName<std::uint32_t> module(_moduleName);
    va_list args;
    va_start(args, format);
    module.log(level, format, args);
    va_end(args);
}

} // namespace UTIL
