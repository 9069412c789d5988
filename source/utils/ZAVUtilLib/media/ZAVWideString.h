// SPDX-License-Identifier: Apache-2.0
// The new host string that the path conversions hand back: wide-character text, one reference to the caller.
#pragma once

#include "ZAVHostRef.h"
#include "ZAVResult.h"
#include "ZAVString.h"

#include <cstddef>
#include <cstdint>

namespace UTIL::media {

/// A new host string object holding `count` units at `data` as wide-character text, with one reference.
/// A failure is thrown; nothing is left alive then.
inline IQRXString* newWideString(const unsigned short* data, std::size_t count) {
    HostRef<IQRXString> result;
    ZAVString::CreateString(result.receive());
    if (!result) {
        throw E_POINTER;
    }
    CheckResult(result->AssignWCHAR(kUnicodeTypeWCHAR, data, static_cast<std::uint32_t>(count)));
    return result.detach();
}

} // namespace UTIL::media
