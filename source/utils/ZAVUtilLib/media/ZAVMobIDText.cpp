// SPDX-License-Identifier: Apache-2.0
// A MobID written as its 64-digit hexadecimal text.
#include "ZAVMedia.h"
#include "ZAVResult.h"

namespace UTIL {

namespace {

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

/// Writes the `digits` low hexadecimal digits of `value`, most significant first, and gives the end.
char* writeHex(char* out, std::uint32_t value, unsigned digits) {
    for (unsigned i = digits; i > 0; --i) {
        out[i - 1] = kUpperHexDigits[value & 0xFu];
        value >>= 4;
    }
    return out + digits;
}

} // namespace

std::int32_t GetStringFromMobID(const aafMobID_t* pMobID, char* text, std::size_t size) {
    if (pMobID == nullptr || text == nullptr || size < kMobIDStringSize) {
        return E_INVALIDARG;
    }
    char* out = text;
    for (const std::uint8_t value : pMobID->SMPTELabel) {
        out = writeHex(out, value, 2);
    }
    out = writeHex(out, pMobID->length, 2);
    out = writeHex(out, pMobID->instanceHigh, 2);
    out = writeHex(out, pMobID->instanceMid, 2);
    out = writeHex(out, pMobID->instanceLow, 2);
    // The material number's integers are written as numbers, not as a dump of their bytes.
    out = writeHex(out, pMobID->material.Data1, 8);
    out = writeHex(out, pMobID->material.Data2, 4);
    out = writeHex(out, pMobID->material.Data3, 4);
    for (const std::uint8_t value : pMobID->material.Data4) {
        out = writeHex(out, value, 2);
    }
    *out = '\0';
    return S_OK;
}

} // namespace UTIL
