// SPDX-License-Identifier: Apache-2.0
// ZAVHex: hexadecimal digits, read and written, for the library, the host and the tool.
#pragma once

namespace zav {

/// The value of the hexadecimal digit `c` (either case); -1 for any other character.
constexpr int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/// The upper-case hexadecimal digit of `value` (0..15).
constexpr char upperHexDigit(unsigned value) {
    return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10));
}

} // namespace zav
