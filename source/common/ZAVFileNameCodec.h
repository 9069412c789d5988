// ZAVFileNameCodec: the codec of file names between their bytes on disk and UTF-16, and the case rule of
// names, for the library, the host and the tool. Well-formed UTF-8 is decoded; a byte that is not carries
// over as U+DC80..U+DCFF, so every name survives.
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

/// The UTF-16 form of `size` bytes of a file name at `bytes`, written into `name` (its storage is reused).
/// Well-formed UTF-8 is decoded; each byte that does not begin a well-formed sequence becomes the lone low
/// surrogate U+DC00 + byte (U+DC80..U+DCFF), so no name is lost.
inline void decodeFileName(const char* bytes, std::size_t size, Text16& name) {
    // No sequence gives more units than it has bytes: the units are written into room for `size` of them
    // (the name's storage reused) and the text cut to what was written.
    name.resize(size);
    unsigned short* out = &name[0];
    const unsigned short* const first = out;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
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
                out[i] = in[at + i];
            }
            out += 8;
            at += 8;
        }
        if (at == size) {
            break;
        }
        if (in[at] < 0x80) {
            *out++ = in[at++];
            continue;
        }
        std::uint32_t codePoint = 0;
        const std::size_t length = decodeUtf8(bytes, size, at, codePoint);
        if (length == 0) {
            *out++ = static_cast<unsigned short>(kEscapeBase + in[at]);
            ++at;
            continue;
        }
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            *out++ = static_cast<unsigned short>(0xD800 + (codePoint >> 10));
            *out++ = static_cast<unsigned short>(0xDC00 + (codePoint & 0x3FF));
        } else {
            *out++ = static_cast<unsigned short>(codePoint);
        }
        at += length;
    }
    name.resize(static_cast<std::size_t>(out - first));
}

/// The same for the bytes of `bytes`.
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
        } else {
            appendUtf8(out, unit);
        }
    }
    return true;
}

/// The bytes of a UTF-16 file name: the inverse of decodeFileName (U+DC80..U+DCFF give back their byte).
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
