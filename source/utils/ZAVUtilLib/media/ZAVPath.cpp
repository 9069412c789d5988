// SPDX-License-Identifier: Apache-2.0
// File paths made into percent-encoded "file:///" URLs, and the bare file name of a path.
#include "ZAVFileNameCodec.h"
#include "ZAVHex.h"
#include "ZAVMedia.h"
#include "ZAVResult.h"
#include "ZAVString.h"
#include "core/ZAVHostRef.h"
#include "media/ZAVWideString.h"

#include <cstddef>
#include <vector>

namespace UTIL {

namespace {

using Units = std::vector<unsigned short>;

/// The characters that a URL made from a path does not carry as they are, in this order. Constant
/// initialised: the table is in place before any function of the library can run, and needs no clean-up.
constexpr unsigned short gURLSpecialCharacters[] = {
    0x20, 0x3C, 0x3E, 0x23, 0x25, 0x7B, 0x7D, 0x7C, 0x5C, 0x5E, 0x7E,
    0x5B, 0x5D, 0x60, 0x3B, 0x2F, 0x3F, 0x3A, 0x40, 0x3D, 0x26,
};
static_assert(sizeof gURLSpecialCharacters / sizeof gURLSpecialCharacters[0] == 21, "21 special characters");

constexpr unsigned short kBackslash = 0x5C;
constexpr unsigned short kSlash = 0x2F;
constexpr unsigned short kColon = 0x3A;
constexpr unsigned short kPeriod = 0x2E;
constexpr unsigned short kPercent = 0x25;
constexpr unsigned short kURLPrefix[] = {'f', 'i', 'l', 'e', ':', '/', '/', '/'};

/// The units a URL does not carry as they are, as a table over ASCII: the special characters above and the
/// control characters 0x01 to 0x1F and 0x7F, which no URL holds raw.
struct SpecialTable {
    bool special[0x80];
    constexpr SpecialTable() : special() {
        for (const unsigned short unit : gURLSpecialCharacters) {
            special[unit] = true;
        }
        for (unsigned unit = 0x01; unit < 0x20; ++unit) {
            special[unit] = true;
        }
        special[0x7F] = true;
    }
};
constexpr SpecialTable kSpecialTable;

bool isSpecial(unsigned short unit) {
    return unit < 0x80 && kSpecialTable.special[unit];
}

unsigned short upperHexDigit(unsigned value) {
    return static_cast<unsigned short>(zav::upperHexDigit(value));
}

/// The units of a zero-terminated text up to its zero; a null text is empty.
Units unitsOf(const unsigned short* text) {
    Units units;
    if (text != nullptr) {
        for (const unsigned short* p = text; *p != 0; ++p) {
            units.push_back(*p);
        }
    }
    return units;
}

/// The file-name part of `path` as [*pBegin, *pEnd): after a drive ("X:"), after the last
/// backslash or slash, and before the last period that follows it. Any length works.
void fileNamePart(const Units& path, std::size_t* pBegin, std::size_t* pEnd) {
    const std::size_t length = path.size();
    std::size_t begin = (length >= 2 && path[1] == kColon) ? 2 : 0;
    for (std::size_t i = begin; i < length; ++i) {
        if (path[i] == kBackslash || path[i] == kSlash) {
            begin = i + 1;
        }
    }
    std::size_t end = length;
    for (std::size_t i = begin; i < length; ++i) {
        if (path[i] == kPeriod) {
            end = i;
        }
    }
    *pBegin = begin;
    *pEnd = end;
}

} // namespace

std::int32_t MakeURLPathFromFilePath(IQRXString* path, IQRXString** ppURL) {
    if (path == nullptr || ppURL == nullptr) {
        return E_INVALIDARG;
    }
    const ZAVString wide(kUnicodeTypeWCHAR, path);
    const unsigned short* text = wide.GetWCHARString();
    std::size_t length = 0;
    while (text != nullptr && text[length] != 0) {
        ++length;
    }
    if (length == 0) {
        return E_INVALIDARG;
    }
    // Room for the longest result (every unit escaped), so that the text is allocated once.
    Units url;
    url.reserve(sizeof kURLPrefix / sizeof kURLPrefix[0] + 3 * length);
    url.assign(std::begin(kURLPrefix), std::end(kURLPrefix));
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned short unit = text[i];
        // A name's byte that is not UTF-8 (U+DC80..U+DCFF) stands for that byte on disk: the URL carries the
        // byte's escape, which the way back reads as the same unit. After a high surrogate such a unit is the
        // low half of a character (U+1F4A9 is U+D83D U+DCA9), copied with it.
        const bool pairsWithUnitBefore = i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
        if (unit >= 0xDC80 && unit <= 0xDCFF && !pairsWithUnitBefore) {
            const auto value = static_cast<unsigned>(unit - zav::kEscapeBase);
            url.push_back(kPercent);
            url.push_back(upperHexDigit(value >> 4));
            url.push_back(upperHexDigit(value & 0xFu));
        } else if (!isSpecial(unit)) {
            url.push_back(unit); // copied as a 16-bit unit: no UTF-8 bytes for characters above 0x7F
        } else if (unit == kBackslash) {
            url.push_back(kSlash);
        } else {
            url.push_back(kPercent);
            url.push_back(upperHexDigit(unit >> 4));
            url.push_back(upperHexDigit(unit & 0xFu));
        }
    }
    *ppURL = media::newWideString(url.data(), url.size());
    return S_OK;
}

std::int32_t ZAVSplitPath(IQRXString* path, IQRXString** ppName) {
    if (path == nullptr || ppName == nullptr) {
        return E_INVALIDARG;
    }
    Units text;
    {
        ZAVString copy;
        copy = path;
        copy.ConvertTo(kUnicodeTypeUTF16);
        text = unitsOf(copy.GetUTF16String());
    }
    std::size_t begin = 0;
    std::size_t end = 0;
    fileNamePart(text, &begin, &end);
    text.push_back(0); // an empty name still passes a valid pointer
    *ppName = media::newWideString(text.data() + begin, end - begin);
    return S_OK;
}

} // namespace UTIL
