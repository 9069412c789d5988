// SPDX-License-Identifier: Apache-2.0
// The transcoder's fast paths: runs of ASCII and of two-byte UTF-8 sequences taken 16 bytes at a time with
// SSE2, or a word at a time where the target has no SSE2. Internal to QRXUnicode.cpp, whose conversions
// call them once a run and handle everything else themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The ASCII fast paths test 16 bytes at a time with SSE2 where the target has it (every x86-64 build, and the
// 32-bit Windows target, whose compiler does not enable it by default); elsewhere 8 bytes in a word.
#if defined(__SSE2__) || defined(_M_X64)
#define QRX_UNICODE_SSE2 1
#include <emmintrin.h>
#elif defined(__GNUC__) && defined(__i386__)
#define QRX_UNICODE_SSE2 1
#pragma GCC push_options
#pragma GCC target("sse2")
#include <emmintrin.h>
#pragma GCC pop_options
#define QRX_UNICODE_SSE2_TARGET __attribute__((target("sse2")))
#endif
#ifndef QRX_UNICODE_SSE2_TARGET
#define QRX_UNICODE_SSE2_TARGET
#endif

namespace qrx::unicode::runs {

inline unsigned lowestSetBit(unsigned mask) {
#if defined(__GNUC__)
    return static_cast<unsigned>(__builtin_ctz(mask));
#else
    unsigned bit = 0;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++bit;
    }
    return bit;
#endif
}

/// The length of the ASCII run at the start of `in` (up to `count` bytes).
inline QRX_UNICODE_SSE2_TARGET std::size_t asciiPrefix(const unsigned char* in, std::size_t count) {
    std::size_t i = 0;
#if defined(QRX_UNICODE_SSE2)
    while (count - i >= 16) {
        const unsigned high = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
        if (high != 0) {
            return i + lowestSetBit(high);
        }
        i += 16;
    }
#else
    while (count - i >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        if ((word & 0x8080808080808080ull) != 0) {
            break;
        }
        i += 8;
    }
#endif
    while (i < count && in[i] < 0x80) {
        ++i;
    }
    return i;
}

/// Copies the ASCII run at the start of `in` (up to `count` bytes) widened into `out`; returns its length.
template <class U16>
QRX_UNICODE_SSE2_TARGET std::size_t widenASCII(const unsigned char* in, std::size_t count, U16* out) {
    std::size_t i = 0;
#if defined(QRX_UNICODE_SSE2)
    const __m128i zero = _mm_setzero_si128();
    while (count - i >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (high != 0) {
            const unsigned run = lowestSetBit(high);
            for (unsigned k = 0; k < run; ++k) {
                out[i + k] = static_cast<U16>(in[i + k]);
            }
            return i + run;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
        i += 16;
    }
#else
    while (count - i >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in + i, sizeof word);
        if ((word & 0x8080808080808080ull) != 0) {
            break;
        }
        for (unsigned k = 0; k < 8; ++k) {
            out[i + k] = static_cast<U16>(in[i + k]);
        }
        i += 8;
    }
#endif
    while (i < count && in[i] < 0x80) {
        out[i] = static_cast<U16>(in[i]);
        ++i;
    }
    return i;
}

/// Copies the ASCII run at the start of `in` (up to `count` units) narrowed into `out`; returns its length.
template <class U16>
QRX_UNICODE_SSE2_TARGET std::size_t narrowASCII(const U16* in, std::size_t count, unsigned char* out) {
    std::size_t i = 0;
#if defined(QRX_UNICODE_SSE2)
    const __m128i zero = _mm_setzero_si128();
    const __m128i nonASCII = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (count - i >= 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        // Every unit below 0x80 has no bit of 0xFF80 set; then packing narrows the units exactly.
        const __m128i above = _mm_and_si128(_mm_or_si128(low, high), nonASCII);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, zero)) != 0xFFFF) {
            break;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
        i += 16;
    }
#else
    while (count - i >= 4) {
        std::uint64_t word = 0;
        for (unsigned k = 0; k < 4; ++k) {
            word |= static_cast<std::uint64_t>(in[i + k]) << (16 * k);
        }
        if ((word & 0xFF80FF80FF80FF80ull) != 0) {
            break;
        }
        for (unsigned k = 0; k < 4; ++k) {
            out[i + k] = static_cast<unsigned char>(in[i + k]);
        }
        i += 4;
    }
#endif
    while (i < count && in[i] < 0x80) {
        out[i] = static_cast<unsigned char>(in[i]);
        ++i;
    }
    return i;
}

/// Converts blocks of 16 bytes that hold only ASCII and well-formed two-byte sequences (accented Latin,
/// Greek, Cyrillic, Hebrew, Arabic), starting at `in`, with at least one byte after each block; returns the
/// bytes taken and adds the units written to `*pWritten`. Stops at the first block that holds anything else.
template <class U16>
QRX_UNICODE_SSE2_TARGET std::size_t widenTwoByteBlocks(const unsigned char* in, std::size_t count, U16* out,
                                                       std::size_t* pWritten) {
    std::size_t i = 0;
    std::size_t o = 0;
#if defined(QRX_UNICODE_SSE2)
    const __m128i trailMask = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i trailBits = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i leadBase = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i leadSpan = _mm_set1_epi8(static_cast<char>(0xDF - 0xC2));
    const __m128i zero = _mm_setzero_si128();
    while (count - i > 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        const unsigned trail = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, trailMask), trailBits)));
        // C2..DF: the byte less C2 is at most DF - C2, unsigned (a saturated subtraction leaves zero).
        const __m128i offset = _mm_sub_epi8(bytes, leadBase);
        const unsigned lead =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(offset, leadSpan), zero)));
        // Every byte above 7F is a lead or a trail, and each trail follows a lead. A lead in the last byte
        // has its trail in the next block: that block starts with the lead.
        const unsigned size = (lead & 0x8000u) != 0 ? 15 : 16;
        if ((lead | trail) != high || trail != ((lead << 1) & 0xFFFFu)) {
            break;
        }
        for (unsigned k = 0; k < size; ++k) {
            // Without branches, since ASCII and accented letters alternate unpredictably: all-ones `select`
            // takes the two-byte value. A trail's unit is written over by the next character.
            const std::uint32_t byte = in[i + k];
            const std::uint32_t next = in[i + k + 1];
            const std::uint32_t select = 0u - (byte >> 7);
            const std::uint32_t pair = ((byte & 0x1F) << 6) | (next & 0x3F);
            out[o] = static_cast<U16>(byte ^ ((byte ^ pair) & select));
            o += 1u - static_cast<unsigned>((byte >> 6) == 2u);
        }
        i += size;
    }
#else
    (void)in;
    (void)count;
    (void)out;
#endif
    *pWritten += o;
    return i;
}

/// Converts blocks of 8 units below U+0800 (one or two bytes each in UTF-8) starting at `in`; returns the
/// units taken and adds the bytes written to `*pWritten`. Stops at the first block that holds a larger unit.
template <class U16>
QRX_UNICODE_SSE2_TARGET std::size_t narrowTwoByteBlocks(const U16* in, std::size_t count, unsigned char* out,
                                                        std::size_t* pWritten) {
    std::size_t i = 0;
    std::size_t o = 0;
#if defined(QRX_UNICODE_SSE2)
    const __m128i wide = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i zero = _mm_setzero_si128();
    while (count - i >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, wide), zero)) != 0xFFFF) {
            break;
        }
        for (unsigned k = 0; k < 8; ++k) {
            // Without branches, as above: `twoBytes` is 1 for a unit that needs two. Both bytes are written;
            // the second is written over when the unit needs only one.
            const std::uint32_t unit = in[i + k];
            const std::uint32_t twoBytes = ((unit + 0xFF80u) >> 16) & 1u; // unit >= 0x80, for unit < 0x10000
            const std::uint32_t lead = 0xC0 | (unit >> 6);
            out[o] = static_cast<unsigned char>(unit ^ ((unit ^ lead) & (0u - twoBytes)));
            out[o + 1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
            o += 1 + twoBytes;
        }
        i += 8;
    }
#else
    (void)in;
    (void)count;
    (void)out;
#endif
    *pWritten += o;
    return i;
}

} // namespace qrx::unicode::runs
