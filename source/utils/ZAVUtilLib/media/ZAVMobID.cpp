// SPDX-License-Identifier: Apache-2.0
// A MobID from its 64-digit hexadecimal text.
#include "ZAVHex.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"

#include <cstddef>

namespace UTIL {

namespace {

constexpr std::size_t kMobIDDigits = 64;

using zav::hexValue;

/// The number written by `count` hexadecimal digits at `text`, most significant first; the digits are
/// known to be valid.
std::uint32_t hexNumber(const char* text, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = (value << 4) | static_cast<std::uint32_t>(hexValue(text[i]));
    }
    return value;
}

std::uint8_t hexByte(const char* text) {
    return static_cast<std::uint8_t>(hexNumber(text, 2));
}

} // namespace

std::int32_t GetMobIDFromString(const char* text, aafMobID_t* pMobID) {
    if (pMobID == nullptr || text == nullptr) {
        return E_INVALIDARG;
    }
    // The whole text is checked before anything is stored: a short text stops at its zero, which is not a
    // digit, so nothing past its end is read and a rejected MobID keeps what it held.
    for (std::size_t i = 0; i < kMobIDDigits; ++i) {
        if (hexValue(text[i]) < 0) {
            return E_INVALIDARG;
        }
    }
    const char* cursor = text;
    for (std::uint8_t& value : pMobID->SMPTELabel) {
        value = hexByte(cursor);
        cursor += 2;
    }
    pMobID->length = hexByte(cursor);
    pMobID->instanceHigh = hexByte(cursor + 2);
    pMobID->instanceMid = hexByte(cursor + 4);
    pMobID->instanceLow = hexByte(cursor + 6);
    cursor += 8;
    // The material number's integers are written as numbers, not as a dump of their bytes.
    pMobID->material.Data1 = hexNumber(cursor, 8);
    pMobID->material.Data2 = static_cast<std::uint16_t>(hexNumber(cursor + 8, 4));
    pMobID->material.Data3 = static_cast<std::uint16_t>(hexNumber(cursor + 12, 4));
    cursor += 16;
    for (std::uint8_t& value : pMobID->material.Data4) {
        value = hexByte(cursor);
        cursor += 2;
    }
    return S_OK;
}

} // namespace UTIL
