// SPDX-License-Identifier: Apache-2.0
// Transcoding between UTF-8, UTF-16 and UTF-32 for the reference host, with U+FFFD for ill-formed input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qrx::unicode {

/// The character that stands for every ill-formed piece of input.
inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;
/// The largest Unicode scalar value.
inline constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

/// True for the values that UTF-32 may hold: 0 to 0x10FFFF without the surrogates.
constexpr bool isScalarValue(std::uint32_t c) {
    return c <= kMaxCodePoint && (c < 0xD800 || c > 0xDFFF);
}

/// The number of units before the first zero unit among the first `count` units of `text`, or `count` when
/// there is none. Reads no unit past `count`; a null `text` gives 0.
std::size_t textLength(const unsigned char* text, std::size_t count);
std::size_t textLength(const unsigned short* text, std::size_t count);
std::size_t textLength(const std::uint32_t* text, std::size_t count);

/// Decodes the character that starts at `text[0]` of `count` (> 0) units; `*pUsed` receives the number of
/// units read (at least 1, at most `count`). Ill-formed input gives kReplacementCharacter: in UTF-8 one for
/// each maximal ill-formed subsequence (a lead byte with the valid continuation bytes that follow it, or one
/// stray byte), in UTF-16 one for each unpaired surrogate, in UTF-32 one for each surrogate or value above
/// kMaxCodePoint.
std::uint32_t decodeUTF8(const unsigned char* text, std::size_t count, std::size_t* pUsed);
std::uint32_t decodeUTF16(const unsigned short* text, std::size_t count, std::size_t* pUsed);
std::uint32_t decodeUTF32(const std::uint32_t* text, std::size_t count, std::size_t* pUsed);

/// Encodes the scalar value `c` (not tested) into `out`; returns the number of units written (1 to 4 for
/// UTF-8, 1 or 2 for UTF-16).
std::size_t encodeUTF8(std::uint32_t c, unsigned char* out);
std::size_t encodeUTF16(std::uint32_t c, unsigned short* out);

/// The most units that converting `count` units can write, for each pair of source and target encoding.
/// Fails (returns SIZE_MAX) when the figure does not fit in a size_t.
std::size_t maxUTF8ForUTF8(std::size_t count);
std::size_t maxUTF8ForUTF16(std::size_t count);
std::size_t maxUTF8ForUTF32(std::size_t count);
inline std::size_t maxUTF16ForUTF8(std::size_t count) {
    return count;
}
inline std::size_t maxUTF16ForUTF16(std::size_t count) {
    return count;
}
std::size_t maxUTF16ForUTF32(std::size_t count);
inline std::size_t maxUTF32ForAny(std::size_t count) {
    return count;
}

/// Converts exactly `count` units of `in` (zero units included; callers limit `count` with textLength)
/// into `out`, which has room for the max...For... figure of the pair; returns the units written. The
/// result is always well formed: ill-formed input becomes U+FFFD as decode... describes. The same-encoding
/// forms copy well-formed text unchanged and mend ill-formed text the same way.
std::size_t utf8ToUTF8(const unsigned char* in, std::size_t count, unsigned char* out);
std::size_t utf8ToUTF16(const unsigned char* in, std::size_t count, unsigned short* out);
std::size_t utf8ToUTF32(const unsigned char* in, std::size_t count, std::uint32_t* out);
std::size_t utf16ToUTF8(const unsigned short* in, std::size_t count, unsigned char* out);
std::size_t utf16ToUTF16(const unsigned short* in, std::size_t count, unsigned short* out);
std::size_t utf16ToUTF32(const unsigned short* in, std::size_t count, std::uint32_t* out);
std::size_t utf32ToUTF8(const std::uint32_t* in, std::size_t count, unsigned char* out);
std::size_t utf32ToUTF16(const std::uint32_t* in, std::size_t count, unsigned short* out);
std::size_t utf32ToUTF32(const std::uint32_t* in, std::size_t count, std::uint32_t* out);

/// Whole-text conversions to UTF-8: the text ends at its first zero unit or after `count` units, whichever
/// comes first. Throw std::bad_alloc when memory runs out.
std::string toUTF8(const unsigned char* text, std::size_t count);
std::string toUTF8(const unsigned short* text, std::size_t count);
std::string toUTF8(const std::uint32_t* text, std::size_t count);

} // namespace qrx::unicode
