// SPDX-License-Identifier: Apache-2.0
// "file:///" URLs made back into file paths: escapes decoded, slashes made backslashes.
#include "ZAVMedia.h"
#include "ZAVResult.h"
#include "ZAVString.h"
#include "core/ZAVHostRef.h"
#include "media/ZAVWideString.h"

#include "ZAVHex.h"
#include "ZAVUtf8.h"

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
    // The lead byte and the escaped bytes that follow it, as many as a sequence can take, with the position
    // after each.
    char bytes[4];
    std::size_t ends[4];
    std::size_t at = *pAt;
    unsigned byte = 0;
    if (!readEscape(text, length, &at, &byte) || byte == 0) {
        return false;
    }
    const unsigned lead = byte;
    std::size_t count = 0;
    do {
        bytes[count] = static_cast<char>(byte);
        ends[count] = at;
        ++count;
    } while (lead >= 0x80 && count < sizeof bytes && readEscape(text, length, &at, &byte));
    std::uint32_t codePoint = 0;
    const std::size_t used = zav::decodeUtf8(bytes, count, 0, codePoint);
    if (used == 0) {
        *pAt = ends[0];
        pOut->push_back(static_cast<unsigned short>(0xDC00 + lead));
        return true;
    }
    *pAt = ends[used - 1];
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
