// SPDX-License-Identifier: Apache-2.0
// What one translation unit of PublicHeadersSharedTest sees of the result codes, after including the
// library's public headers in its own order with <windows.h>.
#pragma once

#include <cstdint>

namespace publicheaders {

/// The library's codes in the order of ZAVResult.h, as the ZAV_ names give them, with ZAVResultName of each;
/// and the shared names (S_OK, E_OUTOFMEMORY, E_INVALIDARG, E_POINTER, E_UNEXPECTED) as the unit sees them.
struct CodesSeen {
    std::int32_t library[8];
    const char* names[8];
    std::int32_t shared[5];
    bool sharedAreMacros; ///< a header included before the library's made the shared names macros
};

CodesSeen codesWithWindowsFirst();
CodesSeen codesWithWindowsLast();

} // namespace publicheaders
