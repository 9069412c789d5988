// SPDX-License-Identifier: Apache-2.0
// ZAVFileNameCodec: the codec of file names between their bytes on disk and UTF-16, and the case rule of
// names, for the library, the host and the tool. Well-formed UTF-8 is decoded; a byte that is not carries
// over as U+DC80..U+DCFF, so every name survives. A name's characters that Windows refuses (and its final
// period or space) carry over as U+F000 + code.
#pragma once

#include "ZAVUpcaseTable.h"
#include "ZAVUtf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace zav {

/// UTF-16 text in 16-bit units, as the file-system layer holds names and paths.
using Text16 = std::basic_string<unsigned short>;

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

/// Whether two names are the same in any case, as Windows compares names: unit by unit through upcaseUnit.
inline bool sameNameInAnyCase(const Text16& left, const Text16& right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (upcaseUnit(left[i]) != upcaseUnit(right[i])) {
            return false;
        }
    }
    return true;
}

/// Of a directory's names equal in any case, the one that a name finds is the first in collation order:
/// the one whose Windows form comes first in ordinal order, unit by unit.
inline bool findsBefore(const Text16& candidate, const Text16& chosen) {
    return candidate < chosen;
}

/// The entry that `name` finds in any case among a directory's entries offered one by one (in any order):
/// of those equal to it in any case, the one findsBefore puts first. Holds `name` by reference.
class AnyCaseChoice {
public:
    explicit AnyCaseChoice(const Text16& name) : _name(name) {}
    /// Whether the entry whose Windows form is `candidate` is now the one found.
    bool offer(const Text16& candidate) {
        if (!sameNameInAnyCase(candidate, _name) || (_found && !findsBefore(candidate, _chosen))) {
            return false;
        }
        _found = true;
        _chosen = candidate;
        return true;
    }
    /// Whether any entry offered equals the name in any case.
    bool found() const { return _found; }

private:
    const Text16& _name;
    bool _found = false;
    Text16 _chosen;
};

namespace codec {

// The Windows-form unit of each ASCII byte in a name: itself, or U+F000 + the byte for a refused one.
struct DiskNameUnits {
    unsigned short units[0x80];
    constexpr DiskNameUnits() : units() {
        for (unsigned short byte = 0; byte < 0x80; ++byte) {
            units[byte] = isRefusedInName(byte) ? static_cast<unsigned short>(kMappedBase + byte) : byte;
        }
    }
};
inline constexpr DiskNameUnits kDiskNameUnits;

// Decodes `size` bytes into `name`; with `mapped`, as decodeDiskName spells a name.
template <bool mapped>
void decodeUnits(const char* bytes, std::size_t size, Text16& name) {
    // No sequence gives more units than it has bytes: the units are written into room for `size` of them
    // (the name's storage reused) and the text cut to what was written.
    name.resize(size);
    if (size == 0) {
        return;
    }
    unsigned short* out = &name[0];
    const unsigned short* const first = out;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    const auto widen = [](unsigned char byte) -> unsigned short {
        return mapped ? kDiskNameUnits.units[byte] : byte;
    };
    for (std::size_t at = 0; at < size;) {
        // Runs of ASCII, the bulk of most names, are widened without decoding, eight bytes at a time while
        // none of them has its high bit set.
        while (size - at >= 8) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, in + at, sizeof chunk);
            if ((chunk & 0x8080808080808080u) != 0) {
                break;
            }
            for (std::size_t i = 0; i < 8; ++i) {
                out[i] = widen(in[at + i]);
            }
            out += 8;
            at += 8;
        }
        if (at == size) {
            break;
        }
        if (in[at] < 0x80) {
            *out++ = widen(in[at++]);
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = decodeUtf8(bytes, size, at, codePoint);
        if (length == 0) {
            *out++ = static_cast<unsigned short>(kEscapeBase + in[at]);
            ++at;
            continue;
        }
        if (mapped && codePoint < 0x10000 && mappedByteOf(static_cast<unsigned short>(codePoint)) != 0) {
            // A mapped unit spelled on disk would read back as its ASCII character: its bytes are escaped.
            for (std::size_t i = 0; i < length; ++i) {
                *out++ = static_cast<unsigned short>(kEscapeBase + in[at + i]);
            }
        } else if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            *out++ = static_cast<unsigned short>(0xD800 + (codePoint >> 10));
            *out++ = static_cast<unsigned short>(0xDC00 + (codePoint & 0x3FF));
        } else {
            *out++ = static_cast<unsigned short>(codePoint);
        }
        at += length;
    }
    const auto units = static_cast<std::size_t>(out - first);
    if (mapped) {
        // Windows trims a final period or space from a name it is given: such a name is spelled with the
        // mapped unit. "." and ".." are the directory entries, not names.
        const bool dots =
            (units == 1 && first[0] == '.') || (units == 2 && first[0] == '.' && first[1] == '.');
        unsigned short& last = name[units - 1];
        if (!dots && (last == '.' || last == ' ')) {
            last = static_cast<unsigned short>(kMappedBase + last);
        }
    }
    name.resize(units);
}

} // namespace codec

/// The UTF-16 form of `size` bytes of a file name at `bytes`, written into `name` (its storage is reused).
/// Well-formed UTF-8 is decoded; each byte that does not begin a well-formed sequence becomes the lone low
/// surrogate U+DC00 + byte (U+DC80..U+DCFF), so no name is lost.
inline void decodeFileName(const char* bytes, std::size_t size, Text16& name) {
    codec::decodeUnits<false>(bytes, size, name);
}

/// The Windows form of one entry's name on disk, as a listing gives it: decodeFileName, and then each
/// character that Windows refuses in a name, and the name's final period or space, as U+F000 + its code
/// ("a:b." is a U+F03A b U+F02E). "." and ".." stay as they are. A name that holds one of the mapped units
/// itself (U+F03A spelled in UTF-8) gives that character's bytes as U+DC80..U+DCFF escapes, so that the
/// name still finds its file. The result never holds a unit that Windows refuses in a name. The same for
/// `size` bytes at `bytes`, written into `name` (its storage is reused).
inline void decodeDiskName(const char* bytes, std::size_t size, Text16& name) {
    codec::decodeUnits<true>(bytes, size, name);
}

/// decodeDiskName of the bytes of `bytes`.
inline Text16 decodeDiskName(const std::string& bytes) {
    Text16 name;
    decodeDiskName(bytes.data(), bytes.size(), name);
    return name;
}

/// The Windows form of a relative POSIX path: each component by decodeDiskName, backslashes between them
/// for the slashes (a run of slashes gives one).
inline Text16 decodeDiskPath(const std::string& path) {
    Text16 result;
    Text16 name;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at) {
            if (!result.empty()) {
                result.push_back('\\');
            }
            decodeDiskName(path.data() + at, end - at, name);
            result += name;
        }
        at = end + 1;
    }
    return result;
}

/// decodeFileName of the bytes of `bytes`.
inline Text16 decodeFileName(const std::string& bytes) {
    Text16 name;
    decodeFileName(bytes.data(), bytes.size(), name);
    return name;
}

/// Appends the bytes of `name` to `out` as encodeFileName makes them; false for a unit that has no byte
/// form (`out` then holds a part).
inline bool appendFileNameBytes(const Text16& name, std::string& out) {
    out.reserve(out.size() + name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned short unit = name[i];
        if (unit < 0x80) {
            if (unit == 0) {
                return false;
            }
            out.push_back(static_cast<char>(unit));
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
                   name[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                (name[i + 1] - 0xDC00u));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out.push_back(static_cast<char>(unit - kEscapeBase));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        } else if (const char byte = mappedByteOf(unit)) {
            out.push_back(byte);
        } else {
            appendUtf8(out, unit);
        }
    }
    return true;
}

/// The bytes that carry a text of the Windows form in UTF-8, as a host string reads them back (U+DC80..U+DCFF
/// from bytes that are not UTF-8): each unit U+DC80..U+DCFF as its byte, every other character in UTF-8,
/// U+F000 + code included, so that a native name's mapped characters stay what the Windows form holds.
/// False, with `bytes` unchanged, for a zero unit or a lone surrogate outside U+DC80..U+DCFF.
inline bool encodeWindowsText(const Text16& text, std::string& bytes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned short unit = text[i];
        if (unit == 0) {
            return false;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                (text[i + 1] - 0xDC00u));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out.push_back(static_cast<char>(unit - kEscapeBase));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        } else {
            appendUtf8(out, unit);
        }
    }
    bytes = std::move(out);
    return true;
}

/// The bytes of a UTF-16 file name: the inverse of decodeFileName and decodeDiskName (U+DC80..U+DCFF give
/// back their byte; U+F000 + a refused character, a period or a space gives that character).
/// False, with `bytes` unchanged, for a zero unit or a lone surrogate outside U+DC80..U+DCFF.
inline bool encodeFileName(const Text16& name, std::string& bytes) {
    std::string out;
    if (!appendFileNameBytes(name, out)) {
        return false;
    }
    bytes = std::move(out);
    return true;
}

} // namespace zav
