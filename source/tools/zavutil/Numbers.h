// zavutil's numbers on the command line: decimal only, range-checked, and frame rates by name.
#pragma once

#include <cstdint>
#include <string>

namespace zavutil {

/// The decimal integer `text` (an optional minus sign, then digits; leading zeros are decimal too) in
/// [`min`, `max`]. Throws UsageError naming `what`, the range and the text otherwise (hexadecimal, a sign
/// where none is allowed, spaces, an empty text, a value out of range).
std::int64_t parseDecimal(const std::string& text, std::int64_t min, std::int64_t max,
                          const std::string& what);

/// The highest rate whose 120 hours fit in the 32 bits of a frame count.
constexpr std::uint32_t kMaxRate = 9942;

/// The integer timebase of the frame rate `text`: an integer from 1 to kMaxRate ("25", "30.00"), or an NTSC
/// rate, N x 1000/1001 written with two or three decimals ("23.976", "23.98", "29.97", "59.94"), which
/// counts as N (29.97 is 30). Throws UsageError for anything else.
std::uint32_t parseRate(const std::string& text);

/// What --help says about --rate.
extern const char* const kRateHelp;

} // namespace zavutil
