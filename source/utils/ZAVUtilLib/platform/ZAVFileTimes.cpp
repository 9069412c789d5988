// SPDX-License-Identifier: Apache-2.0
// ZAVFileTimes: FILETIME ticks to and from POSIX time and calendar fields, without the C runtime.
#include "platform/ZAVFileTimes.h"

#include "ZAVCivilCalendar.h"

#include <algorithm>

namespace UTIL::fs {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kTicksPerDay = kSecondsPerDay * static_cast<std::int64_t>(kTicksPerSecond);
constexpr std::int64_t kDaysFrom1601To1970 = 134774;
constexpr std::uint64_t kMaxTicks = 0x7FFFFFFFFFFFFFFFu;

} // namespace

FileTime fileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds) {
    const std::int64_t earliest = -static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond);
    if (seconds < earliest) {
        return FileTime{};
    }
    // A POSIX time may lie past the last FILETIME (tmpfs keeps any 64-bit time): it gives that last one, never
    // a product that wraps around to an ordinary date.
    const auto since1601 = static_cast<std::uint64_t>(seconds) - static_cast<std::uint64_t>(earliest);
    if (since1601 > kMaxTicks / kTicksPerSecond) {
        return FileTime{kMaxTicks};
    }
    return FileTime{std::min(kMaxTicks, since1601 * kTicksPerSecond + nanoseconds / 100)};
}

ExactTime exactTimeFromFileTime(const FileTime& time) {
    ExactTime exact;
    exact.seconds = unixSecondsFromFileTime(time);
    exact.nanoseconds = static_cast<std::uint32_t>(time.ticks % kTicksPerSecond) * 100u;
    return exact;
}

std::int64_t unixSecondsFromFileTime(const FileTime& time) {
    return static_cast<std::int64_t>(time.ticks / kTicksPerSecond) -
           static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond);
}

std::uint32_t shiftFileTime(const FileTime& time, std::int64_t offsetSeconds, FileTime& shifted) {
    if (time.ticks > kMaxTicks) {
        return zav::kErrorInvalidParameter;
    }
    const auto ticks = static_cast<std::int64_t>(time.ticks);
    const std::int64_t limit = static_cast<std::int64_t>(kMaxTicks / kTicksPerSecond);
    if (offsetSeconds > limit || offsetSeconds < -limit) {
        return zav::kErrorInvalidParameter;
    }
    const std::int64_t offset = offsetSeconds * static_cast<std::int64_t>(kTicksPerSecond);
    if ((offset < 0 && ticks < -offset) ||
        (offset > 0 && ticks > static_cast<std::int64_t>(kMaxTicks) - offset)) {
        return zav::kErrorInvalidParameter;
    }
    shifted = FileTime{static_cast<std::uint64_t>(ticks + offset)};
    return zav::kErrorSuccess;
}

std::uint32_t splitFileTime(const FileTime& time, SystemTime& fields) {
    if (time.ticks > kMaxTicks) {
        return zav::kErrorInvalidParameter;
    }
    const auto ticks = static_cast<std::int64_t>(time.ticks);
    const std::int64_t days = ticks / kTicksPerDay;
    const std::int64_t inDay = ticks % kTicksPerDay;
    const zav::civil::Date date = zav::civil::dateFromDays(days - kDaysFrom1601To1970);
    SystemTime result;
    result.year = static_cast<std::uint16_t>(date.year);
    result.month = static_cast<std::uint16_t>(date.month);
    result.day = static_cast<std::uint16_t>(date.day);
    result.dayOfWeek = static_cast<std::uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday
    const std::int64_t seconds = inDay / static_cast<std::int64_t>(kTicksPerSecond);
    result.hour = static_cast<std::uint16_t>(seconds / 3600);
    result.minute = static_cast<std::uint16_t>(seconds / 60 % 60);
    result.second = static_cast<std::uint16_t>(seconds % 60);
    result.milliseconds =
        static_cast<std::uint16_t>(inDay % static_cast<std::int64_t>(kTicksPerSecond) / 10000);
    fields = result;
    return zav::kErrorSuccess;
}

std::uint32_t joinSystemTime(const SystemTime& fields, FileTime& time) {
    if (fields.year < 1601 || fields.year > 30827 || fields.month < 1 || fields.month > 12 ||
        fields.day < 1 || fields.day > zav::civil::daysInMonth(fields.year, fields.month) ||
        fields.hour > 23 || fields.minute > 59 || fields.second > 59 || fields.milliseconds > 999) {
        return zav::kErrorInvalidParameter;
    }
    const std::int64_t days =
        zav::civil::daysFromDate(fields.year, fields.month, fields.day) + kDaysFrom1601To1970;
    const std::int64_t seconds =
        days * kSecondsPerDay + fields.hour * 3600 + fields.minute * 60 + fields.second;
    time = FileTime{static_cast<std::uint64_t>(seconds) * kTicksPerSecond + fields.milliseconds * 10000u};
    return zav::kErrorSuccess;
}

} // namespace UTIL::fs
