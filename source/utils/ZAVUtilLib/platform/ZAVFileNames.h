// ZAVFileNames: the codec of file names between their bytes on disk and UTF-16, and the case rule of names.
// Well-formed UTF-8 is decoded; a byte that is not carries over as U+DC80..U+DCFF, so every name survives.
// A name's characters that Windows refuses (and its final period or space) carry over as U+F000 + code.
#pragma once

#include "platform/ZAVFileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace UTIL::fs {

/// Lone low surrogates U+DC80..U+DCFF carry the bytes that do not decode: U+DC00 + byte.
inline constexpr unsigned short kEscapeBase = 0xDC00;

/// Characters that Windows refuses in a name (\\ : * ? " < > | and 0x01..0x1F), and a name's final period
/// or space, appear in the Windows form of a name as U+F000 + their code.
inline constexpr unsigned short kMappedBase = 0xF000;

/// Whether the ASCII unit `unit` is one that Windows refuses anywhere in a name.
inline constexpr bool isRefusedInName(unsigned short unit) {
    return (unit >= 0x01 && unit < 0x20) || unit == '\\' || unit == ':' || unit == '*' || unit == '?' ||
           unit == '"' || unit == '<' || unit == '>' || unit == '|';
}

/// The byte that the Windows-form unit `unit` stands for on disk when it is one of the mapped units
/// (U+F000 + a refused character, a period or a space); 0 for any other unit.
inline constexpr char mappedByteOf(unsigned short unit) {
    if (unit < kMappedBase || unit >= kMappedBase + 0x80) {
        return 0;
    }
    const auto code = static_cast<unsigned short>(unit - kMappedBase);
    return isRefusedInName(code) || code == '.' || code == ' ' ? static_cast<char>(code) : 0;
}

/// The upper case of one UTF-16 unit by the simple upper-case mappings of the Basic Multilingual Plane, the
/// rule by which Windows compares file names. Units without a mapping (surrogates included) are returned.
unsigned short upcaseUnit(unsigned short unit);

/// Whether two names are the same in any case, as Windows compares names: unit by unit through upcaseUnit.
bool sameNameInAnyCase(const Text16& left, const Text16& right);

/// The UTF-16 form of a file name's bytes. Well-formed UTF-8 is decoded; each byte that does not begin a
/// well-formed sequence becomes the lone low surrogate U+DC00 + byte (U+DC80..U+DCFF), so no name is lost.
Text16 decodeFileName(const std::string& bytes);
/// The same for `size` bytes at `bytes`, written into `name` (its storage is reused).
void decodeFileName(const char* bytes, std::size_t size, Text16& name);

/// The Windows form of one entry's name on disk, as a listing gives it: decodeFileName, and then each
/// character that Windows refuses in a name, and the name's final period or space, as U+F000 + its code
/// ("a:b." is a U+F03A b U+F02E). "." and ".." stay as they are. A name that holds one of the mapped units
/// itself (U+F03A spelled in UTF-8) gives that character's bytes as U+DC80..U+DCFF escapes, so that the
/// name still finds its file. The result never holds a unit that Windows refuses in a name.
Text16 decodeDiskName(const std::string& bytes);
/// The same for `size` bytes at `bytes`, written into `name` (its storage is reused).
void decodeDiskName(const char* bytes, std::size_t size, Text16& name);

/// The Windows form of a relative POSIX path: each component by decodeDiskName, backslashes between them
/// for the slashes (a run of slashes gives one).
Text16 decodeDiskPath(const std::string& path);

/// The bytes of a UTF-16 file name: the inverse of decodeFileName and decodeDiskName (U+DC80..U+DCFF give
/// back their byte; U+F000 + a refused character, a period or a space gives that character).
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
