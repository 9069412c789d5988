// SPDX-License-Identifier: Apache-2.0
// A unit that includes <windows.h> before the library's public headers, as a Windows application may (the
// Windows build; natively the same unit without it).
#ifdef _WIN32
#include <windows.h>
#endif

#include "QRXHost.h"
#include "ZAVUtilLib.h"

#include "PublicHeadersCodes.h"

namespace publicheaders {

CodesSeen codesWithWindowsFirst() {
#include "PublicHeadersCodes.inc"
    const std::int32_t shared[5] = {static_cast<std::int32_t>(S_OK), static_cast<std::int32_t>(E_OUTOFMEMORY),
                                    static_cast<std::int32_t>(E_INVALIDARG),
                                    static_cast<std::int32_t>(E_POINTER),
                                    static_cast<std::int32_t>(E_UNEXPECTED)};
    for (int i = 0; i < 5; ++i) {
        seen.shared[i] = shared[i];
    }
#ifdef E_INVALIDARG
    seen.sharedAreMacros = true;
#endif
    // The exported members are found under the names this unit sees (no system macro renamed one).
    void (*createString)(IQRXString**) = &UTIL::ZAVString::CreateString;
    IQRXString* (UTIL::ZAVVolume::*label)() const = &UTIL::ZAVVolume::GetVolumeLabel;
    IQRXString* (UTIL::ZAVVolume::*fullPath)() const = &UTIL::ZAVVolume::GetFullPath;
    static_cast<void>(createString);
    static_cast<void>(label);
    static_cast<void>(fullPath);
    return seen;
}

} // namespace publicheaders
