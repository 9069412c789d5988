// SPDX-License-Identifier: Apache-2.0
// The C interface's boundary helpers: handle values, text conversions and the caller's buffers.
#include "capi/ZAVCBoundary.h"

#include "startup/ZAVGlobals.h"
#include "ZAVDriveMapping.h"
#include "ZAVFileNameCodec.h"
#include "ZAVString.h"

#include <atomic>
#include <cstring>

namespace UTIL::capi {

namespace {

#if defined(_WIN32)
constexpr bool kNativeNames = false; // names are UTF-16 on the system: U+F000 units are characters
#else
// Selects three things below: component-wise decoding in nameUnitsOf, the drive lookup in
// pathUnitsOf, and the mapped-byte branch in appendText.
constexpr bool kNativeNames = true;
#endif

// Testing single bytes cannot split a character: every byte of a multi-byte UTF-8 sequence is 0x80
// or above, so none equals a slash.
bool isSlash(unsigned char byte) {
    return byte == '\\' || byte == '/';
}

} // namespace

std::uintptr_t nextHandleValue() {
    // Steps of 16 keep the values looking like aligned addresses to debuggers; 2^28 handles on 32 bits.
    static std::atomic<std::uintptr_t> counter{0x10000};
    // Relaxed order is enough because only the number matters and no other data is published
    // through it. The counter must still be atomic, since each HandleTable holds its own lock, not
    // a common one.
    return counter.fetch_add(16, std::memory_order_relaxed);
}

Text16 unitsOf(const char* text) {
    return zav::decodeFileName(std::string(text));
}

Text16 nameUnitsOf(const char* text) {
    if (!kNativeNames) {
        return unitsOf(text);
    }
    const std::size_t size = std::strlen(text);
    Text16 result;
    Text16 name;
    std::size_t at = 0;
    // The bound is inclusive so that empty text and the part after a final slash each get one pass
    // with an empty component. "a/b/" gives "a", "b" and "", joined as "a\b\".
    while (at <= size) {
        std::size_t end = at;
        while (end < size && !isSlash(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        // Decoded one component at a time because the rule for a final period or space concerns
        // the end of each name, not the end of the whole path.
        zav::decodeDiskName(text + at, end - at, name);
        result += name;
        if (end < size) {
            result.push_back('\\');
        }
        at = end + 1;
    }
    return result;
}

Text16 pathUnitsOf(const char* text) {
    if (kNativeNames && text[0] == '/') {
        std::string normalized = zav::normalizedNativePath(text);
        // The drive lookup gets the directory without its final slash, which is put back
        // afterwards. The root "/" has size 1 and keeps its slash.
        const bool trailing = normalized.size() > 1 && normalized.back() == '/';
        if (trailing) {
            normalized.pop_back();
        }
        Text16 windows;
        if (zav::windowsPathForDirectory(normalized, zav::driveMapFromEnvironment(), windows) ==
            zav::kErrorSuccess) {
            // A drive's root may already end in a backslash, and a second one would change the
            // text. back() relies on success leaving some text in `windows`.
            if (trailing && windows.back() != '\\') {
                windows.push_back('\\');
            }
            return windows;
        }
        // No drive holds it: the library gives its own answer to the text as it stands.
    }
    Text16 units = unitsOf(text);
    if (!kNativeNames) {
        // Win32 takes a slash wherever it takes a backslash; the library's own rules look for backslashes.
        for (unsigned short& unit : units) {
            if (unit == '/') {
                unit = '\\';
            }
        }
    }
    return units;
}

std::string textOf(const unsigned short* units, bool asName) {
    std::string out;
    appendText(out, units, asName);
    return out;
}

void appendText(std::string& out, const unsigned short* units, bool asName) {
    if (units == nullptr) {
        return;
    }
    for (std::size_t i = 0; units[i] != 0; ++i) {
        const unsigned short unit = units[i];
        if (unit < 0x80) {
            // The look ahead at units[i + 1] stays inside the text, since a nonzero unit is
            // followed at least by the NUL, which is no low surrogate. D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = U+1F600.
            out.push_back(static_cast<char>(unit));
        } else if (unit >= 0xD800 && unit <= 0xDBFF && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            zav::appendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                     (units[i + 1] - 0xDC00u));
            // The low half was used with the high one, so it is skipped here.
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            // The byte goes out raw, not encoded as UTF-8. This test must stay before the wider
            // surrogate test below, which would turn the byte into U+FFFD.
            out.push_back(static_cast<char>(unit - zav::kEscapeBase));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            zav::appendUtf8(out, 0xFFFD); // no byte stands for it
        } else if (const char byte = asName && kNativeNames ? zav::mappedByteOf(unit) : 0) {
            out.push_back(byte);
        } else {
            zav::appendUtf8(out, unit);
        }
    }
}

std::int32_t writeText(const std::string& text, char* out, std::size_t size, std::size_t* needed) {
    if (out == nullptr && size != 0) {
        return E_INVALIDARG;
    }
    const std::size_t bytes = text.size() + 1;
    if (needed != nullptr) {
        *needed = bytes;
    }
    // The needed size is already reported here, so a caller can pass null and 0, read it, allocate
    // and call again. "abc" needs 4 bytes.
    if (size < bytes) {
        return ZAV_E_BUFFERTOOSMALL;
    }
    std::memcpy(out, text.c_str(), bytes);
    return 0;
}

std::int32_t writeUnits(const unsigned short* units, std::size_t count, std::uint16_t* out, std::size_t size,
                        std::size_t* needed) {
    if (out == nullptr && size != 0) {
        return E_INVALIDARG;
    }
    if (needed != nullptr) {
        *needed = count + 1;
    }
    if (size < count + 1) {
        return ZAV_E_BUFFERTOOSMALL;
    }
    std::memcpy(out, units, count * sizeof(std::uint16_t));
    out[count] = 0;
    return 0;
}

Text16 takeUnits(IQRXString* object) {
    if (object == nullptr) {
        return {};
    }
    // The wrapper takes over the caller's reference and gives it up on return; the returned text
    // is a copy made before that.
    ZAVString text(object, kStringAdopt);
    text.ConvertTo(kUnicodeTypeUTF16);
    const unsigned short* units = text.GetUTF16String();
    return units != nullptr ? Text16(units) : Text16();
}

bool libraryStarted() {
    return gpStringFactory != nullptr && gpLogger != nullptr;
}

} // namespace UTIL::capi
