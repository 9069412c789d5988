// SPDX-License-Identifier: Apache-2.0
// zavutil's numbers on the command line: decimal only, range-checked, and frame rates by name.
#include "Numbers.h"

#include "Output.h"

#include <limits>

namespace zavutil {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// What the digits of a text give.
enum class Digits {
    kValue,    ///< digits only, and their value at most the limit
    kTooLarge, ///< digits only, but their value passes the limit
    kNotDigits ///< empty, or a character that is not a digit
};

/// The value of the digits of `text` from `begin` to `end`. Each step is checked before it is taken, so no
/// text wraps around, however long.
Digits digitsValue(const std::string& text, std::size_t begin, std::size_t end, std::uint64_t limit,
                   std::uint64_t* value) {
    if (begin >= end) {
        return Digits::kNotDigits;
    }
    for (std::size_t i = begin; i < end; ++i) {
        if (!isDigit(text[i])) {
            return Digits::kNotDigits;
        }
    }
    std::uint64_t result = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (result > (limit - digit) / 10) {
            return Digits::kTooLarge;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return Digits::kValue;
}

std::string rateError(const std::string& text) {
    return "--rate must be a whole number of frames per second from 1 to " + std::to_string(kMaxRate) +
           ", an NTSC rate such as 23.976, 29.97 or 59.94, or a fraction N/D such as 30000/1001: '" + text +
           "'";
}

/// The timebase of the rate `text` written as N/D: a whole number of frames per second (50/2), or exactly
/// an NTSC rate T x 1000/1001 (30000/1001, as media probes write it), which counts as T.
std::uint32_t fractionRate(const std::string& text, std::size_t slash) {
    // Both terms up to 10^12: far beyond any rate, and their products below 2^63.
    const std::uint64_t limit = 1000000000000u;
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 0;
    if (digitsValue(text, 0, slash, limit, &numerator) != Digits::kValue ||
        digitsValue(text, slash + 1, text.size(), limit, &denominator) != Digits::kValue || numerator == 0 ||
        denominator == 0) {
        throw UsageError(rateError(text));
    }
    std::uint64_t timebase = 0;
    if (numerator % denominator == 0) {
        timebase = numerator / denominator;
    } else if ((numerator * 1001) % (denominator * 1000) == 0) {
        timebase = numerator * 1001 / (denominator * 1000);
    }
    if (timebase < 1 || timebase > kMaxRate) {
        throw UsageError(rateError(text));
    }
    return static_cast<std::uint32_t>(timebase);
}

} // namespace

const char* const kRateHelp =
    "Frames per second: a whole number from 1 to 9942, an NTSC rate (23.976, 23.98, 29.97, 47.952, 59.94, "
    "119.88, ...), which counts as its integer timebase (29.97 is 30, 59.94 is 60), or a fraction N/D as "
    "media probes write it (30000/1001 is 29.97, 25/1 is 25)";

std::int64_t parseDecimal(const std::string& text, std::int64_t min, std::int64_t max,
                          const std::string& what) {
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    const bool negative = !text.empty() && text[0] == '-';
    std::uint64_t magnitude = 0;
    // Any magnitude past 2^63 is out of every range; the check keeps the arithmetic inside 64 bits.
    const std::uint64_t limit = std::uint64_t{1} << 63;
    const Digits digits = digitsValue(text, negative ? 1 : 0, text.size(), limit, &magnitude);
    if (digits == Digits::kNotDigits) {
        throw UsageError(what + " must be a decimal number from " + range + ": '" + text + "'");
    }
    // -0 is zero, as in every number here: the sign only says on which side of zero the digits lie.
    std::int64_t value = 0;
    bool inRange = digits == Digits::kValue;
    if (inRange && (!negative || magnitude == 0)) {
        inRange = magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        value = inRange ? static_cast<std::int64_t>(magnitude) : 0;
    } else if (inRange) {
        // The magnitude is at most 2^63, whose negation is the least value.
        value = magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                                   : -static_cast<std::int64_t>(magnitude);
    }
    if (!inRange || value < min || value > max) {
        throw UsageError(what + " is out of range (" + range + "): " + text);
    }
    return value;
}

std::uint32_t parseRate(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos) {
        return fractionRate(text, slash);
    }
    const std::size_t point = text.find('.');
    std::uint64_t whole = 0;
    if (digitsValue(text, 0, point == std::string::npos ? text.size() : point, kMaxRate, &whole) !=
        Digits::kValue) {
        throw UsageError(rateError(text));
    }
    std::uint64_t fraction = 0;
    const std::size_t decimals = point == std::string::npos ? 0 : text.size() - point - 1;
    if (point != std::string::npos &&
        (decimals == 0 || decimals > 3 ||
         digitsValue(text, point + 1, text.size(), 999, &fraction) != Digits::kValue)) {
        throw UsageError(rateError(text));
    }
    if (fraction == 0) {
        if (whole < 1) {
            throw UsageError(rateError(text));
        }
        return static_cast<std::uint32_t>(whole);
    }
    // The text is V / scale; the NTSC rate N x 1000/1001, rounded to the text's decimals, must be V.
    std::uint64_t scale = 1;
    for (std::size_t i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    const std::uint64_t value = whole * scale + fraction;
    const std::uint64_t timebase = (value * 1001 + 500 * scale) / (1000 * scale);
    const std::uint64_t rounded = (timebase * 1000 * scale * 2 + 1001) / (2 * 1001);
    if (decimals < 2 || timebase < 1 || timebase > kMaxRate || rounded != value) {
        throw UsageError(rateError(text));
    }
    return static_cast<std::uint32_t>(timebase);
}

} // namespace zavutil
