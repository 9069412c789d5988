// SPDX-License-Identifier: Apache-2.0
// A unit that includes <windows.h> after the library's public headers (the Windows build; natively the same
// unit without it).
#include "QRXHost.h"
#include "ZAVUtilLib.h"

#include "PublicHeadersCodes.h"

namespace {
// The shared names as the library's headers declared them, read before <windows.h> redefines them.
constexpr std::int32_t kSharedBefore[5] = {S_OK, E_OUTOFMEMORY, E_INVALIDARG, E_POINTER, E_UNEXPECTED};
} // namespace

#ifdef _WIN32
#include <windows.h>
#endif

namespace publicheaders {

CodesSeen codesWithWindowsLast() {
#include "PublicHeadersCodes.inc"
    for (int i = 0; i < 5; ++i) {
        seen.shared[i] = kSharedBefore[i];
    }
    seen.sharedAreMacros = false;
    void (*createString)(IQRXString**) = &UTIL::ZAVString::CreateString;
    IQRXString* (UTIL::ZAVVolume::*label)() const = &UTIL::ZAVVolume::GetVolumeLabel;
    IQRXString* (UTIL::ZAVVolume::*fullPath)() const = &UTIL::ZAVVolume::GetFullPath;
    static_cast<void>(createString);
    static_cast<void>(label);
    static_cast<void>(fullPath);
    return seen;
}

} // namespace publicheaders
