// SPDX-License-Identifier: Apache-2.0
// zavutil's text of a listing's details: times as ISO 8601 with their UTC offset, nanosecond counts, and
// the Windows names of attributes.
#pragma once

#include "ZAVListing.h"

#include <cstdint>
#include <string>

namespace zavutil {

/// `time` as ISO 8601 to the second: in UTC with "Z" when `utc`, else in the local time of the process's
/// time zone with the offset that held at that instant ("2026-12-22T15:04:40+01:00"; an offset with
/// seconds, as local mean times have, as +00:53:28). Any year the listing can hold, 1601 to 30828 and
/// beyond; a year past 9999 has its five digits. Where the system gives no local time for the instant
/// (Windows, outside 1601..30827 once shifted) the text is in UTC.
std::string isoTime(const UTIL::ZAVTime& time, bool utc);

/// The nanoseconds since 1970-01-01 00:00:00 UTC of `time` as a decimal integer, negative before 1970;
/// exact over the whole range (it can exceed 64 bits).
std::string nanosecondsText(const UTIL::ZAVTime& time);

/// The Windows names of the attribute bits in `attributes` ("READONLY", "HIDDEN", "DIRECTORY", "ARCHIVE",
/// "REPARSE_POINT", ...), in the order of their values, each quoted and separated by commas, as a JSON
/// array's content.
std::string attributeNamesJson(std::uint32_t attributes);

/// The six-letter mode of an entry as Windows shells show it: d (directory), a (archive), r (read-only),
/// h (hidden), s (system), l (reparse point, a link), each or '-'.
std::string modeText(std::uint32_t attributes);

} // namespace zavutil
