// SPDX-License-Identifier: Apache-2.0
// Helpers of the ZAVString sources: the length of raw text and the test for a held object.
#pragma once

#include "QRXInterfaces.h"
#include "ZAVResult.h"

#include <cstdint>
#include <cstring>

namespace UTIL::zavstring {

/// The number of units before the first zero unit of `text`. A null text is a caller error, reported as
/// E_INVALIDARG before any host call rather than read.
template <class Unit>
std::uint32_t textLength(const Unit* text) {
    if (text == nullptr) {
        throw E_INVALIDARG;
    }
    if constexpr (sizeof(Unit) == 1) {
        // The C library's scan reads UTF-8 a word or a vector at a time.
        return static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(text)));
    } else {
        std::uint32_t length = 0;
        while (text[length] != 0) {
            ++length;
        }
        return length;
    }
}

/// Returns `object`, or throws ZAV_E_NOSTRING when there is none.
inline IQRXString* requireObject(IQRXString* object) {
    if (object == nullptr) {
        throw ZAV_E_NOSTRING;
    }
    return object;
}

} // namespace UTIL::zavstring
