// SPDX-License-Identifier: Apache-2.0
// Transcoding between UTF-8, UTF-16 and UTF-32 with U+FFFD for ill-formed input: the decoding and encoding
// of single characters, and the conversions of whole texts built on them, which take their long runs of
// ASCII and two-byte sequences through the vector paths of QRXUnicodeRuns.h.
#include "QRXUnicode.h"
#include "QRXUnicodeRuns.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace qrx::unicode {
namespace {

// Converts text between UTF-8, UTF-16 and UTF-32, putting U+FFFD in place of ill-formed input.
// Each conversion walks its input with an index `i`, writes at `o` and returns the number of units
// written; it does not check the room in `out`. Callers therefore size the buffer first with the
// matching max function and treat kNoRoom as a size that cannot be had, as wholeUTF8 does. The
// decoders report through `pUsed` how far to advance, and this is at least one unit, so the loops
// also move past bad input. The encoders check nothing and rely on being given scalar values.
constexpr std::size_t kNoRoom = static_cast<std::size_t>(-1);

// Multiplies without overflow: a product too large for size_t becomes kNoRoom, where a wrapped
// product would lead to a buffer that is too small.
std::size_t scaled(std::size_t count, std::size_t factor) {
    return count > kNoRoom / factor ? kNoRoom : count * factor;
}

template <class U16>
std::uint32_t decode16(const U16* text, std::size_t count, std::size_t* pUsed) {
    // Reads the first unit unchecked, so `count` must be at least 1.
    const std::uint32_t unit = text[0];
    *pUsed = 1;
    if (unit < 0xD800 || unit > 0xDFFF) {
        return unit;
    }
    // A high surrogate counts as a pair only when a low one follows within `count`. D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate uses one unit, so the unit
    // after it is decoded on its own.
    if (unit <= 0xDBFF && count >= 2 && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
        *pUsed = 2;
        return 0x10000 + ((unit - 0xD800) << 10) + (static_cast<std::uint32_t>(text[1]) - 0xDC00);
    }
    return kReplacementCharacter;
}

template <class U16>
std::size_t encode16(std::uint32_t c, U16* out) {
    if (c < 0x10000) {
        out[0] = static_cast<U16>(c);
        return 1;
    }
    // The reverse of decode16: 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose
    // lower ten bits 0x200 give DE00.
    c -= 0x10000;
    out[0] = static_cast<U16>(0xD800 + (c >> 10));
    out[1] = static_cast<U16>(0xDC00 + (c & 0x3FF));
    return 2;
}

// The conversions take runs of ASCII through the vector paths above and decode the two- and three-byte
// sequences of UTF-8 (Latin, Greek, Cyrillic, CJK: every character of the Basic Multilingual Plane) in
// place; only four-byte sequences, surrogates and ill-formed input go through the general decoder, which
// gives the same result for everything the short paths take.
template <class U16>
std::size_t convert8To16(const unsigned char* in, std::size_t count, U16* out) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < count) {
        const std::uint32_t lead = in[i];
        if (lead < 0x80) {
            // The byte at `i` is known to be ASCII, and the loop depends on a run of at least one;
            // a run of zero would repeat this pass forever.
            const std::size_t run = runs::widenASCII(in + i, count - i, out + o);
            i += run;
            o += run;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            // The call moves `o` itself through the pointer, so only `i` is advanced here. When it
            // takes nothing, the same bytes fall through to the single-sequence path below.
            const std::size_t taken = runs::widenTwoByteBlocks(in + i, count - i, out + o, &o);
            if (taken != 0) {
                i += taken;
                continue;
            }
        }
        const std::size_t left = count - i;
        // Lead bytes C0 and C1 are left out because they could only encode values below 0x80,
        // which belong in one byte.
        if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && (in[i + 1] & 0xC0) == 0x80) {
            out[o++] = static_cast<U16>(((lead & 0x1F) << 6) | (in[i + 1] & 0x3Fu));
            i += 2;
            continue;
        }
        if (lead >= 0xE0 && lead <= 0xEF) {
            // A run of three-byte sequences (CJK text) is taken in one loop. The second byte's range excludes
            // overlong forms (after E0) and surrogates (after ED).
            const std::size_t start = i;
            while (count - i >= 3) {
                const std::uint32_t first = in[i];
                const std::uint32_t second = in[i + 1];
                const std::uint32_t third = in[i + 2];
                const std::uint32_t low = first == 0xE0 ? 0xA0 : 0x80;
                const std::uint32_t high = first == 0xED ? 0x9F : 0xBF;
                // Leaving the loop consumes nothing: the sequence at `i` goes back to the outer
                // loop, which chooses a path by its lead byte.
                if (first < 0xE0 || first > 0xEF || second < low || second > high || (third & 0xC0) != 0x80) {
                    break;
                }
                out[o++] = static_cast<U16>(((first & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
                i += 3;
            }
            // If not even one sequence was taken, the input here is cut short or ill-formed.
            // Continuing would then loop without progress, so it goes to the general decoder.
            if (i != start) {
                continue;
            }
        }
        // Four-byte sequences, stray bytes and broken sequences arrive here. `left` is still right
        // because `i` has not moved since it was computed.
        std::size_t used = 0;
        o += encode16(decodeUTF8(in + i, left, &used), out + o);
        i += used;
    }
    return o;
}

template <class U16>
std::size_t convert16To8(const U16* in, std::size_t count, unsigned char* out) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < count) {
        const std::uint32_t unit = in[i];
        if (unit < 0x80) {
            const std::size_t run = runs::narrowASCII(in + i, count - i, out + o);
            i += run;
            o += run;
            continue;
        }
        if (unit < 0x800) {
            // As in convert8To16, the call advances `o` through the pointer and a result of zero
            // leaves the unit to the lines below, where E9 becomes C3 A9.
            const std::size_t taken = runs::narrowTwoByteBlocks(in + i, count - i, out + o, &o);
            if (taken != 0) {
                i += taken;
                continue;
            }
            out[o] = static_cast<unsigned char>(0xC0 | (unit >> 6));
            out[o + 1] = static_cast<unsigned char>(0x80 | (unit & 0x3F));
            o += 2;
            ++i;
            continue;
        }
        if (unit < 0xD800 || unit > 0xDFFF) {
            // A run of units that take three bytes each (CJK text) in one loop.
            do {
                // The first pass cannot break, since the conditions around the loop have already
                // ruled out these values for `in[i]`; this guarantees progress. 20AC becomes E2 82
                // AC.
                const std::uint32_t wide = in[i];
                if (wide < 0x800 || (wide >= 0xD800 && wide <= 0xDFFF)) {
                    break;
                }
                out[o] = static_cast<unsigned char>(0xE0 | (wide >> 12));
                out[o + 1] = static_cast<unsigned char>(0x80 | ((wide >> 6) & 0x3F));
                out[o + 2] = static_cast<unsigned char>(0x80 | (wide & 0x3F));
                o += 3;
                ++i;
            } while (i < count);
            continue;
        }
        // Only surrogates are left: a pair becomes four bytes, a lone one the three bytes of
        // U+FFFD.
        std::size_t used = 0;
        o += encodeUTF8(decode16(in + i, count - i, &used), out + o);
        i += used;
    }
    return o;
}

template <class U16>
std::size_t convert32To16(const std::uint32_t* in, std::size_t count, U16* out) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The check has to come before encode16, which would write D800 as a lone surrogate and
        // turn 0x110000 into a first unit of DC00, no high surrogate at all.
        o += encode16(isScalarValue(in[i]) ? in[i] : kReplacementCharacter, out + o);
    }
    return o;
}

/// A whole text in UTF-8: its units before the first zero unit (or all `count`), converted by `convert` into
/// room for `most` of them.
template <class In>
std::string wholeUTF8(const In* text, std::size_t count, std::size_t (*most)(std::size_t),
                      std::size_t (*convert)(const In*, std::size_t, unsigned char*)) {
    // Cutting at the first zero unit comes before sizing, so the room depends on the real text and
    // not on a `count` that may be far larger. A null text has length 0 and gives an empty string.
    const std::size_t length = textLength(text, count);
    const std::size_t room = most(length);
    if (room == kNoRoom) {
        throw std::bad_alloc();
    }
    // The string is made at its worst-case size, written in place and then cut to the number of
    // bytes that convert returns.
    std::string result(room, '\0');
    result.resize(convert(text, length, reinterpret_cast<unsigned char*>(&result[0])));
    return result;
}

} // namespace

std::size_t textLength(const unsigned char* text, std::size_t count) {
    if (text == nullptr || count == 0) {
        return 0;
    }
    // No array can be this large, so such a count is taken to mean zero-terminated text.
    if (count > static_cast<std::size_t>(PTRDIFF_MAX)) {
        return std::strlen(reinterpret_cast<const char*>(text)); // no bound: the zero byte ends the text
    }
    const void* zero = std::memchr(text, 0, count);
    return zero == nullptr ? count : static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - text);
}

std::size_t textLength(const unsigned short* text, std::size_t count) {
    if (text == nullptr) {
        return 0;
    }
    std::size_t n = 0;
    // `count` is tested before the unit is read, so nothing at or past `text[count]` is touched.
    while (n < count && text[n] != 0) {
        ++n;
    }
    return n;
}

std::size_t textLength(const std::uint32_t* text, std::size_t count) {
    if (text == nullptr) {
        return 0;
    }
    std::size_t n = 0;
    while (n < count && text[n] != 0) {
        ++n;
    }
    return n;
}

std::uint32_t decodeUTF8(const unsigned char* text, std::size_t count, std::size_t* pUsed) {
    // Needs `count` of at least 1, as the lead byte is read unchecked.
    const std::uint32_t lead = text[0];
    *pUsed = 1;
    if (lead < 0x80) {
        return lead;
    }
    // The ranges of the second byte that keep a sequence shortest-form and within the scalar values
    // (Unicode's table of well-formed byte sequences); the later bytes are always 0x80 to 0xBF.
    std::size_t trail = 0;
    std::uint32_t c = 0;
    std::uint32_t low = 0x80;
    std::uint32_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        c = lead & 0x0F;
        // Without the narrower ranges, E0 9F BF would give 7FF, which fits two bytes, and ED A0 80
        // would give the surrogate D800.
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        c = lead & 0x07;
        // In the same way, F0 8F BF BF would give FFFF, which fits three bytes, and F4 90 80 80
        // would give 110000, past the last scalar value.
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        // A continuation byte without a lead, or one of C0, C1 and F5 to FF, is replaced by
        // itself, with `*pUsed` left at 1.
        return kReplacementCharacter;
    }
    for (std::size_t i = 1; i <= trail; ++i) {
        // The offending byte is not consumed, since it may start the next character: E2 82 41 uses
        // two bytes for one U+FFFD, and 41 is then read as a letter.
        if (i >= count || text[i] < low || text[i] > high) {
            *pUsed = i;
            return kReplacementCharacter;
        }
        // Each trailing byte adds six bits: E2 82 AC goes from 2 to 82 to 20AC. The special range
        // applies to the second byte only, so it is widened again right after.
        c = (c << 6) | (text[i] & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    *pUsed = trail + 1;
    return c;
}

std::uint32_t decodeUTF16(const unsigned short* text, std::size_t count, std::size_t* pUsed) {
    return decode16(text, count, pUsed);
}

std::uint32_t decodeUTF32(const std::uint32_t* text, std::size_t /*count*/, std::size_t* pUsed) {
    *pUsed = 1;
    return isScalarValue(text[0]) ? text[0] : kReplacementCharacter;
}

std::size_t encodeUTF8(std::uint32_t c, unsigned char* out) {
    // Expects a scalar value and room for up to four bytes; a surrogate would be written as three
    // bytes without complaint. 1F600 becomes F0 9F 98 80.
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 4;
}

std::size_t encodeUTF16(std::uint32_t c, unsigned short* out) {
    return encode16(c, out);
}

// A stray byte becomes three bytes of U+FFFD; a UTF-16 unit at most three bytes (a pair four); a UTF-32 unit
// at most four; a UTF-32 unit at most two UTF-16 units.
std::size_t maxUTF8ForUTF8(std::size_t count) {
    return scaled(count, 3);
}
std::size_t maxUTF8ForUTF16(std::size_t count) {
    return scaled(count, 3);
}
std::size_t maxUTF8ForUTF32(std::size_t count) {
    return scaled(count, 4);
}
std::size_t maxUTF16ForUTF32(std::size_t count) {
    return scaled(count, 2);
}

std::size_t utf8ToUTF8(const unsigned char* in, std::size_t count, unsigned char* out) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < count) {
        // The run may be empty when the next byte is not ASCII; the copy then does nothing and the
        // decoder below makes the progress.
        const std::size_t run = runs::asciiPrefix(in + i, count - i);
        std::memcpy(out + o, in + i, run);
        i += run;
        o += run;
        // The decoder reads its first byte unchecked, so it must not be reached at the end of the
        // input.
        if (i == count) {
            break;
        }
        std::size_t used = 0;
        const std::uint32_t c = decodeUTF8(in + i, count - i, &used);
        // Valid sequences are copied as they stand. A U+FFFD already in the input also takes the
        // other branch, which writes the same three bytes back.
        if (c != kReplacementCharacter) {
            std::memcpy(out + o, in + i, used);
            o += used;
        } else {
            o += encodeUTF8(c, out + o);
        }
        i += used;
    }
    return o;
}

std::size_t utf8ToUTF16(const unsigned char* in, std::size_t count, unsigned short* out) {
    return convert8To16(in, count, out);
}

std::size_t utf8ToUTF32(const unsigned char* in, std::size_t count, std::uint32_t* out) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < count) {
        if (in[i] < 0x80) {
            out[o++] = in[i++];
            continue;
        }
        std::size_t used = 0;
        out[o++] = decodeUTF8(in + i, count - i, &used);
        i += used;
    }
    return o;
}

std::size_t utf16ToUTF8(const unsigned short* in, std::size_t count, unsigned char* out) {
    return convert16To8(in, count, out);
}

std::size_t utf16ToUTF16(const unsigned short* in, std::size_t count, unsigned short* out) {
    std::size_t i = 0;
    while (i < count) {
        std::size_t used = 0;
        const std::uint32_t c = decode16(in + i, count - i, &used);
        // Two units used means a valid pair, which is copied whole. Otherwise `c` is a single unit
        // or U+FFFD and fits 16 bits. Output keeps pace with input, so one index serves both and
        // `count` is returned.
        if (used == 2) {
            out[i] = in[i];
            out[i + 1] = in[i + 1];
        } else {
            out[i] = static_cast<unsigned short>(c);
        }
        i += used;
    }
    return count;
}

std::size_t utf16ToUTF32(const unsigned short* in, std::size_t count, std::uint32_t* out) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < count) {
        std::size_t used = 0;
        // A pair becomes one unit, so the result may be shorter than `count`.
        out[o++] = decode16(in + i, count - i, &used);
        i += used;
    }
    return o;
}

std::size_t utf32ToUTF8(const std::uint32_t* in, std::size_t count, unsigned char* out) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // encodeUTF8 does not check its argument, so surrogates and values past 10FFFF are
        // replaced before the call.
        o += encodeUTF8(isScalarValue(in[i]) ? in[i] : kReplacementCharacter, out + o);
    }
    return o;
}

std::size_t utf32ToUTF16(const std::uint32_t* in, std::size_t count, unsigned short* out) {
    return convert32To16(in, count, out);
}

std::size_t utf32ToUTF32(const std::uint32_t* in, std::size_t count, std::uint32_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = isScalarValue(in[i]) ? in[i] : kReplacementCharacter;
    }
    return count;
}

std::string toUTF8(const unsigned char* text, std::size_t count) {
    // The bound and the converter must belong together, because the converter writes into the room
    // without checking it.
    return wholeUTF8(text, count, maxUTF8ForUTF8, utf8ToUTF8);
}

std::string toUTF8(const unsigned short* text, std::size_t count) {
    return wholeUTF8(text, count, maxUTF8ForUTF16, utf16ToUTF8);
}

std::string toUTF8(const std::uint32_t* text, std::size_t count) {
    return wholeUTF8(text, count, maxUTF8ForUTF32, utf32ToUTF8);
}

} // namespace qrx::unicode
