// SPDX-License-Identifier: Apache-2.0
// Loading the reference host, chosen here: LoadLibraryExW on Windows, dlopen elsewhere.
#include "platform/ZAVHostModule.h"

#include "ZAVResult.h"

#include <mutex>

namespace UTIL {
namespace {

/// The C entry point of the reference host that makes a factory.
using CreateFactory = std::int32_t (*)(void** factory);

/// The entry point of the loaded host, or null when it cannot be loaded.
CreateFactory loadCreateFactory();

} // namespace
} // namespace UTIL

#if defined(_WIN32)
#include "platform/Win32/ZAVHostModuleWin32.inc"
#else
#include "platform/Posix/ZAVHostModulePosix.inc"
#endif

namespace UTIL {

std::int32_t createReferenceHostFactory(IQRXComponentFactory** factory) {
    static std::once_flag loaded;
    static CreateFactory create = nullptr;
    std::call_once(loaded, [] { create = loadCreateFactory(); });
    if (create == nullptr) {
        return E_POINTER;
    }
    void* made = nullptr;
    const std::int32_t result = create(&made);
    if (result < 0) {
        return result;
    }
    if (made == nullptr) {
        return E_POINTER;
    }
    *factory = static_cast<IQRXComponentFactory*>(made);
    return result;
}

} // namespace UTIL
