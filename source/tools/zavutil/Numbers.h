// SPDX-License-Identifier: Apache-2.0
// zavutil's numbers on the command line: decimal only, range-checked, and frame rates by name.
#pragma once

#include <cstdint>
#include <string>

namespace zavutil {

/// The decimal integer `text` in [`min`, `max`]: an optional minus sign, then digits (leading zeros are
/// decimal too; -0 is 0 in every range). Throws UsageError naming `what`, the range and the text otherwise:
/// "must be a decimal number" for what is not one (hexadecimal, a plus sign, spaces, an empty text), "out
/// of range" for a number outside the range, however many digits it has.
std::int64_t parseDecimal(const std::string& text, std::int64_t min, std::int64_t max,
                          const std::string& what);

/// The highest rate whose 120 hours fit in the 32 bits of a frame count.
constexpr std::uint32_t kMaxRate = 9942;

/// The integer timebase of the frame rate `text`: an integer from 1 to kMaxRate ("25", "30.00"), an NTSC
/// rate, N x 1000/1001 written with two or three decimals ("23.976", "23.98", "29.97", "59.94"), which
/// counts as N (29.97 is 30), or a fraction N/D whose value is one of those exactly ("30000/1001" is 29.97,
/// "25/1" is 25). Throws UsageError for anything else.
std::uint32_t parseRate(const std::string& text);

/// What --help says about --rate.
extern const char* const kRateHelp;

} // namespace zavutil
