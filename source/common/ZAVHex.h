// SPDX-License-Identifier: Apache-2.0
// ZAVHex: hexadecimal digits, read and written, for the library, the host and the tool.
#pragma once

#include <cstdint>

namespace zav {

/// The value of the hexadecimal digit `c` (either case); -1 for any other character. `c` is a char, a
/// UTF-16 unit or a code point: a char above 0x7F (negative where char is signed) is no digit, nor is a
/// unit whose low byte is one.
constexpr int hexValue(std::uint32_t c) {
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

/// The upper-case hexadecimal digit of `value` (0..15).
constexpr char upperHexDigit(unsigned value) {
    return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

} // namespace zav
