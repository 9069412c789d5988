// SPDX-License-Identifier: Apache-2.0
// ZAVFileTimes: FILETIME arithmetic (100-ns ticks since 1601) and its calendar fields, as Win32 does it.
#pragma once

#include "platform/ZAVFileSystem.h"

#include <cstdint>

namespace UTIL::fs {

/// FILETIME ticks per second and the ticks from 1601-01-01 to 1970-01-01.
inline constexpr std::uint64_t kTicksPerSecond = 10000000u;
inline constexpr std::uint64_t kUnixEpochTicks = 116444736000000000u;

/// The FileTime of a POSIX time (seconds since 1970 and nanoseconds); instants before 1601 give 0, instants
/// past the last FILETIME (2^63 - 1 ticks, in 30828) give that last one.
FileTime fileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds);

/// The exact instant of `time` (every FILETIME, 1601 to 30828, has one).
ExactTime exactTimeFromFileTime(const FileTime& time);

/// The POSIX seconds (rounded down) of `time`.
std::int64_t unixSecondsFromFileTime(const FileTime& time);

/// `time` moved by `offsetSeconds`; kErrorInvalidParameter when the result leaves 0..2^63-1 ticks.
std::uint32_t shiftFileTime(const FileTime& time, std::int64_t offsetSeconds, FileTime& shifted);

/// FileTimeToSystemTime as arithmetic: proleptic Gregorian calendar fields of `time`.
/// kErrorInvalidParameter for ticks at or above 2^63.
std::uint32_t splitFileTime(const FileTime& time, SystemTime& fields);

/// SystemTimeToFileTime as arithmetic (dayOfWeek ignored); kErrorInvalidParameter for fields out of range
/// (year 1601..30827, month 1..12, a day of that month, hour < 24, minute and second < 60, ms < 1000).
std::uint32_t joinSystemTime(const SystemTime& fields, FileTime& time);

} // namespace UTIL::fs
