// ZAVFileNames: the codec of file names between their bytes on disk and UTF-16, and the case rule of names.
// Well-formed UTF-8 is decoded; a byte that is not carries over as U+DC80..U+DCFF, so every name survives.
#pragma once

#include "platform/ZAVFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace UTIL::fs {

/// Lone low surrogates U+DC80..U+DCFF carry the bytes that do not decode: U+DC00 + byte.
inline constexpr unsigned short kEscapeBase = 0xDC00;

/// The upper case of one UTF-16 unit by the simple upper-case mappings of the Basic Multilingual Plane, the
/// rule by which Windows compares file names. Units without a mapping (surrogates included) are returned.
unsigned short upcaseUnit(unsigned short unit);

/// The UTF-16 form of a file name's bytes. Well-formed UTF-8 is decoded; each byte that does not begin a
/// well-formed sequence becomes the lone low surrogate U+DC00 + byte (U+DC80..U+DCFF), so no name is lost.
Text16 decodeFileName(const std::string& bytes);
/// The same for `size` bytes at `bytes`, written into `name` (its storage is reused).
void decodeFileName(const char* bytes, std::size_t size, Text16& name);

/// The bytes of a UTF-16 file name: the inverse of decodeFileName (U+DC80..U+DCFF give back their byte).
/// False, with `bytes` unchanged, for a zero unit or a lone surrogate outside U+DC80..U+DCFF.
bool encodeFileName(const Text16& name, std::string& bytes);

/// Appends the bytes of `name` to `out` as encodeFileName makes them; false for a unit that has no byte
/// form (`out` then holds a part).
bool appendFileNameBytes(const Text16& name, std::string& out);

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

} // namespace UTIL::fs
