// SPDX-License-Identifier: Apache-2.0
// Support of the fuzz targets: the finding check, and an independent Unicode decoder and encoder as oracle.
// independently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzzsupport {

constexpr std::uint32_t kReplacement = 0xFFFD;

/// Reports the failed condition and its line, then aborts: a finding.
[[noreturn]] inline void fail(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace fuzzsupport

/// Checks a property of the code under test; a false one is a finding.
#define check(condition) ((condition) ? (void)0 : ::fuzzsupport::fail(#condition, __FILE__, __LINE__))

namespace fuzzsupport {

/// The code points of UTF-8 `text` up to its first zero byte or `count`. Each maximal ill-formed subpart
/// (a lead byte with the continuation bytes that may validly follow it, or one byte that cannot start a
/// sequence) becomes one U+FFFD; `*pWellFormed` tells whether none did.
inline std::vector<std::uint32_t> decode8(const unsigned char* text, std::size_t count, bool* pWellFormed) {
    std::vector<std::uint32_t> out;
    *pWellFormed = true;
    std::size_t end = 0;
    while (end < count && text[end] != 0) {
        ++end;
    }
    for (std::size_t i = 0; i < end;) {
        const unsigned b0 = text[i];
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        unsigned need = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        std::uint32_t cp = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            need = 1;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            need = 2;
            cp = b0 & 0x0F;
            low = b0 == 0xE0 ? 0xA0 : 0x80;
            high = b0 == 0xED ? 0x9F : 0xBF;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            need = 3;
            cp = b0 & 0x07;
            low = b0 == 0xF0 ? 0x90 : 0x80;
            high = b0 == 0xF4 ? 0x8F : 0xBF;
        } else {
            out.push_back(kReplacement);
            *pWellFormed = false;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        unsigned got = 0;
        while (got < need && j < end) {
            const unsigned b = text[j];
            const unsigned lo = got == 0 ? low : 0x80;
            const unsigned hi = got == 0 ? high : 0xBF;
            if (b < lo || b > hi) {
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
            ++got;
            ++j;
        }
        if (got == need) {
            out.push_back(cp);
        } else {
            out.push_back(kReplacement);
            *pWellFormed = false;
        }
        i = j;
    }
    return out;
}

/// The code points of UTF-16 `text` up to its first zero unit or `count`; each unpaired surrogate is U+FFFD.
inline std::vector<std::uint32_t> decode16(const unsigned short* text, std::size_t count, bool* pWellFormed) {
    std::vector<std::uint32_t> out;
    *pWellFormed = true;
    std::size_t end = 0;
    while (end < count && text[end] != 0) {
        ++end;
    }
    for (std::size_t i = 0; i < end; ++i) {
        const std::uint32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < end && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(kReplacement);
            *pWellFormed = false;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

/// The code points of UTF-32 `text` up to its first zero or `count`; surrogates and values above 0x10FFFF
/// are U+FFFD.
inline std::vector<std::uint32_t> decode32(const std::uint32_t* text, std::size_t count, bool* pWellFormed) {
    std::vector<std::uint32_t> out;
    *pWellFormed = true;
    for (std::size_t i = 0; i < count && text[i] != 0; ++i) {
        const std::uint32_t u = text[i];
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
            out.push_back(kReplacement);
            *pWellFormed = false;
        } else {
            out.push_back(u);
        }
    }
    return out;
}

inline std::vector<unsigned char> encode8(const std::vector<std::uint32_t>& cps) {
    std::vector<unsigned char> out;
    for (std::uint32_t c : cps) {
        if (c < 0x80) {
            out.push_back(static_cast<unsigned char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<unsigned char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<unsigned char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<unsigned char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<unsigned char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

inline std::vector<unsigned short> encode16(const std::vector<std::uint32_t>& cps) {
    std::vector<unsigned short> out;
    for (std::uint32_t c : cps) {
        if (c < 0x10000) {
            out.push_back(static_cast<unsigned short>(c));
        } else {
            out.push_back(static_cast<unsigned short>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<unsigned short>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

/// Whether zero-terminated `text` holds exactly `expected` followed by its zero unit.
template <class Unit>
bool sameText(const Unit* text, const std::vector<Unit>& expected) {
    if (text == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (text[i] != expected[i]) {
            return false;
        }
    }
    return text[expected.size()] == 0;
}

} // namespace fuzzsupport
