// SPDX-License-Identifier: Apache-2.0
// ZAVUtf8: one UTF-8 sequence decoded or written, strictly (no overlongs, no surrogates, nothing above
// U+10FFFF), for the code outside the host's transcoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zav {

/// Decodes the well-formed UTF-8 sequence that starts at `bytes[at]` (of `size`); its length, or 0 when none
/// starts there.
inline std::size_t decodeUtf8(const char* bytes, std::size_t size, std::size_t at, std::uint32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::size_t left = size - at;
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF; // the range of the second byte, which excludes overlongs and surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (left < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    std::uint32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (byte(i) & 0x3F);
    }
    codePoint = value;
    return length;
}

/// Writes the UTF-8 form of `codePoint` (at most U+10FFFF, not a surrogate) at `out`; returns the end.
inline char* writeUtf8(char* out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
        return out;
    }
    if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    return out;
}

/// Appends the UTF-8 form of `codePoint` to `out`.
inline void appendUtf8(std::string& out, std::uint32_t codePoint) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(writeUtf8(bytes, codePoint) - bytes));
}

} // namespace zav
