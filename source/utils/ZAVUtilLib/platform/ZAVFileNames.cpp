// ZAVFileNames: file names between their bytes and UTF-16, with U+DC80..U+DCFF for bytes that are not UTF-8
// and U+F000 + code for the characters that Windows refuses in a name.
#include "platform/ZAVFileNames.h"

#include <cstring>
#include <utility>

namespace UTIL::fs {
namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes one well-formed UTF-8 sequence at `bytes[at]`; 0 when none starts there.
std::size_t decodeSequence(const char* bytes, std::size_t size, std::size_t at, std::uint32_t& codePoint) {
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
        if (!isContinuation(byte(i))) {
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

void appendUtf8(std::string& out, std::uint32_t codePoint) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(writeUtf8(bytes, codePoint) - bytes));
}

// The Windows-form unit of each ASCII byte in a name: itself, or U+F000 + the byte for a refused one.
struct DiskNameUnits {
    unsigned short units[0x80];
    constexpr DiskNameUnits() : units() {
        for (unsigned short byte = 0; byte < 0x80; ++byte) {
            units[byte] = isRefusedInName(byte) ? static_cast<unsigned short>(kMappedBase + byte) : byte;
        }
    }
};
constexpr DiskNameUnits kDiskNameUnits;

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
        const std::size_t length = decodeSequence(bytes, size, at, codePoint);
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
        const bool dots = (units == 1 && first[0] == '.') || (units == 2 && first[0] == '.' && first[1] == '.');
        unsigned short& last = name[units - 1];
        if (!dots && (last == '.' || last == ' ')) {
            last = static_cast<unsigned short>(kMappedBase + last);
        }
    }
    name.resize(units);
}

} // namespace

void decodeFileName(const char* bytes, std::size_t size, Text16& name) {
    decodeUnits<false>(bytes, size, name);
}

void decodeDiskName(const char* bytes, std::size_t size, Text16& name) {
    decodeUnits<true>(bytes, size, name);
}

Text16 decodeDiskName(const std::string& bytes) {
    Text16 name;
    decodeDiskName(bytes.data(), bytes.size(), name);
    return name;
}

Text16 decodeDiskPath(const std::string& path) {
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

bool sameNameInAnyCase(const Text16& left, const Text16& right) {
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

Text16 decodeFileName(const std::string& bytes) {
    Text16 name;
    decodeFileName(bytes.data(), bytes.size(), name);
    return name;
}

bool appendFileNameBytes(const Text16& name, std::string& out) {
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

bool encodeFileName(const Text16& name, std::string& bytes) {
    std::string out;
    if (!appendFileNameBytes(name, out)) {
        return false;
    }
    bytes = std::move(out);
    return true;
}

} // namespace UTIL::fs
