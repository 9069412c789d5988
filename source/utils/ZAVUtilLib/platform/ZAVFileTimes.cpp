// ZAVFileTimes: FILETIME ticks to and from POSIX time and calendar fields, without the C runtime.
#include "platform/ZAVFileTimes.h"

namespace UTIL::fs {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kTicksPerDay = kSecondsPerDay * static_cast<std::int64_t>(kTicksPerSecond);
constexpr std::int64_t kDaysFrom1601To1970 = 134774;
constexpr std::uint64_t kMaxTicks = 0x7FFFFFFFFFFFFFFFu;

// Days since 1970-01-01 of a proleptic Gregorian date (the era-based algorithm of H. Hinnant).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

bool isLeapYear(unsigned year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned daysInMonth(unsigned year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

FileTime fileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds) {
    const std::int64_t earliest = -static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond);
    if (seconds < earliest) {
        return FileTime{};
    }
    const auto since1601 = static_cast<std::uint64_t>(seconds - earliest);
    return FileTime{since1601 * kTicksPerSecond + nanoseconds / 100};
}

std::int64_t unixSecondsFromFileTime(const FileTime& time) {
    return static_cast<std::int64_t>(time.ticks / kTicksPerSecond) -
           static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond);
}

std::uint32_t shiftFileTime(const FileTime& time, std::int64_t offsetSeconds, FileTime& shifted) {
    if (time.ticks > kMaxTicks) {
        return kErrorInvalidParameter;
    }
    const auto ticks = static_cast<std::int64_t>(time.ticks);
    const std::int64_t limit = static_cast<std::int64_t>(kMaxTicks / kTicksPerSecond);
    if (offsetSeconds > limit || offsetSeconds < -limit) {
        return kErrorInvalidParameter;
    }
    const std::int64_t offset = offsetSeconds * static_cast<std::int64_t>(kTicksPerSecond);
    if ((offset < 0 && ticks < -offset) ||
        (offset > 0 && ticks > static_cast<std::int64_t>(kMaxTicks) - offset)) {
        return kErrorInvalidParameter;
    }
    shifted = FileTime{static_cast<std::uint64_t>(ticks + offset)};
    return kErrorSuccess;
}

std::uint32_t splitFileTime(const FileTime& time, SystemTime& fields) {
    if (time.ticks > kMaxTicks) {
        return kErrorInvalidParameter;
    }
    const auto ticks = static_cast<std::int64_t>(time.ticks);
    const std::int64_t days = ticks / kTicksPerDay;
    const std::int64_t inDay = ticks % kTicksPerDay;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days - kDaysFrom1601To1970, year, month, day);
    SystemTime result;
    result.year = static_cast<std::uint16_t>(year);
    result.month = static_cast<std::uint16_t>(month);
    result.day = static_cast<std::uint16_t>(day);
    result.dayOfWeek = static_cast<std::uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday
    const std::int64_t seconds = inDay / static_cast<std::int64_t>(kTicksPerSecond);
    result.hour = static_cast<std::uint16_t>(seconds / 3600);
    result.minute = static_cast<std::uint16_t>(seconds / 60 % 60);
    result.second = static_cast<std::uint16_t>(seconds % 60);
    result.milliseconds =
        static_cast<std::uint16_t>(inDay % static_cast<std::int64_t>(kTicksPerSecond) / 10000);
    fields = result;
    return kErrorSuccess;
}

std::uint32_t joinSystemTime(const SystemTime& fields, FileTime& time) {
    if (fields.year < 1601 || fields.year > 30827 || fields.month < 1 || fields.month > 12 ||
        fields.day < 1 || fields.day > daysInMonth(fields.year, fields.month) || fields.hour > 23 ||
        fields.minute > 59 || fields.second > 59 || fields.milliseconds > 999) {
        return kErrorInvalidParameter;
    }
    const std::int64_t days = daysFromCivil(fields.year, fields.month, fields.day) + kDaysFrom1601To1970;
    const std::int64_t seconds =
        days * kSecondsPerDay + fields.hour * 3600 + fields.minute * 60 + fields.second;
    time = FileTime{static_cast<std::uint64_t>(seconds) * kTicksPerSecond + fields.milliseconds * 10000u};
    return kErrorSuccess;
}

} // namespace UTIL::fs
