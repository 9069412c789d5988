// zavutil's numbers on the command line: decimal only, range-checked, and frame rates by name.
#include "Numbers.h"

#include "Output.h"

namespace zavutil {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The value of the digits of `text` from `begin` to `end`, or false when one is not a digit or the value
/// passes `limit`.
bool digitsValue(const std::string& text, std::size_t begin, std::size_t end, std::uint64_t limit,
                 std::uint64_t* value) {
    if (begin >= end) {
        return false;
    }
    std::uint64_t result = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (!isDigit(text[i])) {
            return false;
        }
        result = result * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (result > limit) {
            return false;
        }
    }
    *value = result;
    return true;
}

std::string rateError(const std::string& text) {
    return "--rate must be a whole number of frames per second from 1 to " + std::to_string(kMaxRate) +
           " or an NTSC rate such as 23.976, 29.97 or 59.94: '" + text + "'";
}

} // namespace

const char* const kRateHelp =
    "Frames per second: a whole number from 1 to 9942, or an NTSC rate (23.976, 23.98, 29.97, 47.952, 59.94, "
    "119.88, ...), which counts as its integer timebase (29.97 is 30, 59.94 is 60)";

std::int64_t parseDecimal(const std::string& text, std::int64_t min, std::int64_t max,
                          const std::string& what) {
    const std::string range = std::to_string(min) + " to " + std::to_string(max);
    const bool negative = !text.empty() && text[0] == '-' && min < 0;
    std::uint64_t magnitude = 0;
    // The limit keeps the arithmetic inside 64 bits; every range here is far below it.
    const std::uint64_t limit = std::uint64_t{1} << 62;
    if (!digitsValue(text, negative ? 1 : 0, text.size(), limit, &magnitude)) {
        throw UsageError(what + " must be a decimal number from " + range + ": '" + text + "'");
    }
    const std::int64_t value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < min || value > max) {
        throw UsageError(what + " is out of range (" + range + "): " + text);
    }
    return value;
}

std::uint32_t parseRate(const std::string& text) {
    const std::size_t point = text.find('.');
    std::uint64_t whole = 0;
    if (!digitsValue(text, 0, point == std::string::npos ? text.size() : point, kMaxRate, &whole)) {
        throw UsageError(rateError(text));
    }
    std::uint64_t fraction = 0;
    const std::size_t decimals = point == std::string::npos ? 0 : text.size() - point - 1;
    if (point != std::string::npos &&
        (decimals == 0 || decimals > 3 || !digitsValue(text, point + 1, text.size(), 999, &fraction))) {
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
