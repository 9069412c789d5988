// SPDX-License-Identifier: Apache-2.0
// The frame number of a name: where it stands, its value, its width and whether it is padded.
#include "ZAVSequence.h"

#include <limits>

namespace UTIL {

namespace {

bool isDigit(unsigned short unit) {
    return unit >= '0' && unit <= '9';
}

} // namespace

bool ParseFrameNumber(const unsigned short* name, std::size_t length, ZAVFrameNumber* pNumber) {
    if (name == nullptr || pNumber == nullptr) {
        return false;
    }
    // The last run of digits that a period follows or that ends the name.
    std::size_t end = length;
    while (end > 0 && !((end == length || name[end] == '.') && isDigit(name[end - 1]))) {
        --end;
    }
    if (end == 0) {
        return false;
    }
    std::size_t start = end - 1;
    while (start > 0 && isDigit(name[start - 1])) {
        --start;
    }
    // A "-" is a sign only after a period, an underscore or at the name's start, so that "a-5" stays frame 5.
    std::size_t signStart = start;
    if (start > 0 && name[start - 1] == '-' &&
        (start == 1 || name[start - 2] == '.' || name[start - 2] == '_')) {
        signStart = start - 1;
    }
    const bool negative = signStart != start;
    // The magnitude, up to 2^63 for a negative number and 2^63 - 1 for another.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (std::size_t i = start; i < end; ++i) {
        const std::uint64_t digit = name[i] - '0';
        if (magnitude > (limit - digit) / 10) {
            return false;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (end - signStart > std::numeric_limits<std::uint32_t>::max()) {
        return false; // no padding could be told
    }
    pNumber->prefixLength = signStart;
    pNumber->width = end - signStart;
    // Negated in unsigned arithmetic: -2^63 has no positive counterpart.
    pNumber->frame = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    pNumber->padded = name[start] == '0';
    return true;
}

} // namespace UTIL
