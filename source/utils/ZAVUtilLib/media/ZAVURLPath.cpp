// SPDX-License-Identifier: Apache-2.0
// "file:///" URLs made back into file paths: escapes decoded, slashes made backslashes.
#include "ZAVMedia.h"
#include "ZAVResult.h"
#include "ZAVString.h"
#include "core/ZAVHostRef.h"
#include "media/ZAVWideString.h"

#include "ZAVHex.h"

#include <cstddef>
#include <vector>

namespace UTIL {

namespace {

using Units = std::vector<unsigned short>;

constexpr unsigned short kBackslash = 0x5C;
constexpr unsigned short kSlash = 0x2F;
constexpr unsigned short kPercent = 0x25;
constexpr std::size_t kPrefixLength = 8; // "file:///"

/// Whether `text` starts with "file:///", the scheme in either case.
bool hasFilePrefix(const unsigned short* text, std::size_t length) {
    static constexpr char kScheme[] = "file";
    if (length < kPrefixLength) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const unsigned short unit = text[i];
        const unsigned short lower =
            unit >= 'A' && unit <= 'Z' ? static_cast<unsigned short>(unit + 0x20) : unit;
        if (lower != static_cast<unsigned char>(kScheme[i])) {
            return false;
        }
    }
    return text[4] == ':' && text[5] == kSlash && text[6] == kSlash && text[7] == kSlash;
}

/// Reads the escape "%XX" at `text[*pAt]` into `*pByte` and steps past it; false when there is none.
bool readEscape(const unsigned short* text, std::size_t length, std::size_t* pAt, unsigned* pByte) {
    const std::size_t at = *pAt;
    if (at + 2 >= length || text[at] != kPercent) {
        return false;
    }
    const int high = zav::hexValue(text[at + 1]);
    const int low = zav::hexValue(text[at + 2]);
    if (high < 0 || low < 0) {
        return false;
    }
    *pByte = static_cast<unsigned>(high * 16 + low);
    *pAt = at + 3;
    return true;
}

/// Decodes the escapes starting at `text[*pAt]` that make one character (one byte, or a well-formed UTF-8
/// sequence of escaped bytes) and appends its UTF-16 units; false for a malformed escape or an escaped zero.
/// An escaped byte that does not begin a well-formed sequence is a name's byte that is not UTF-8: it gives
/// U+DC00 + byte (U+DC80..U+DCFF), as the file-name codec carries such a byte, and the bytes after it are
/// read anew.
bool decodeEscapedCharacter(const unsigned short* text, std::size_t length, std::size_t* pAt, Units* pOut) {
    unsigned lead = 0;
    if (!readEscape(text, length, pAt, &lead) || lead == 0) {
        return false;
    }
    if (lead < 0x80) {
        pOut->push_back(static_cast<unsigned short>(lead));
        return true;
    }
    const std::size_t afterLead = *pAt;
    const auto strayByte = [&]() {
        *pAt = afterLead;
        pOut->push_back(static_cast<unsigned short>(0xDC00 + lead));
        return true;
    };
    // The ranges of the first continuation byte that keep a sequence shortest and outside the surrogates.
    unsigned need = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    std::uint32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        codePoint = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        codePoint = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return strayByte();
    }
    for (unsigned i = 0; i < need; ++i) {
        unsigned next = 0;
        if (!readEscape(text, length, pAt, &next) || next < low || next > high) {
            return strayByte();
        }
        codePoint = (codePoint << 6) | (next & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    if (codePoint < 0x10000) {
        pOut->push_back(static_cast<unsigned short>(codePoint));
    } else {
        pOut->push_back(static_cast<unsigned short>(0xD800 + ((codePoint - 0x10000) >> 10)));
        pOut->push_back(static_cast<unsigned short>(0xDC00 + ((codePoint - 0x10000) & 0x3FFu)));
    }
    return true;
}

/// The path of the URL `text`, or false when it is not a "file:///" URL with a path and sound escapes.
bool pathOfURL(const unsigned short* text, std::size_t length, Units* pPath) {
    if (!hasFilePrefix(text, length) || length == kPrefixLength) {
        return false;
    }
    pPath->reserve(length - kPrefixLength);
    std::size_t at = kPrefixLength;
    while (at < length) {
        const unsigned short unit = text[at];
        if (unit == kPercent) {
            if (!decodeEscapedCharacter(text, length, &at, pPath)) {
                return false;
            }
            continue;
        }
        pPath->push_back(unit == kSlash ? kBackslash : unit);
        ++at;
    }
    return true;
}

} // namespace

std::int32_t MakeFilePathFromURLPath(IQRXString* url, IQRXString** ppPath) {
    if (url == nullptr || ppPath == nullptr) {
        return E_INVALIDARG;
    }
    Units path;
    {
        const ZAVString wide(kUnicodeTypeWCHAR, url);
        const unsigned short* text = wide.GetWCHARString();
        std::size_t length = 0;
        while (text != nullptr && text[length] != 0) {
            ++length;
        }
        if (!pathOfURL(text, length, &path)) {
            return E_INVALIDARG;
        }
    }
    *ppPath = media::newWideString(path.data(), path.size());
    return S_OK;
}

} // namespace UTIL
