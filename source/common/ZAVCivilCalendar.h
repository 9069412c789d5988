// SPDX-License-Identifier: Apache-2.0
// ZAVCivilCalendar: proleptic Gregorian dates to and from day counts, computed without the C runtime
// (thread-safe, the same on every build), for the library, the host and the tool.
#pragma once

#include <cstdint>

namespace zav {
namespace civil {

/// A proleptic Gregorian calendar date.
struct Date {
    std::int64_t year;
    unsigned month; ///< 1 to 12
    unsigned day;   ///< 1 to 31
};

/// The date `days` days after 1970-01-01 (before it when negative). Counts in 400-year eras of 146097 days,
/// each started on 1 March so that the leap day falls at the end of its year.
constexpr Date dateFromDays(std::int64_t days) {
    const std::int64_t shifted = days + 719468; // days from 0000-03-01 to 1970-01-01
    const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const std::int64_t dayOfEra = shifted - era * 146097; // [0, 146096]
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100); // [0, 365]
    const std::int64_t marchMonth = (5 * dayOfYear + 2) / 153; // 0 is March, 11 is February
    const unsigned day = static_cast<unsigned>(dayOfYear - (153 * marchMonth + 2) / 5 + 1);
    const unsigned month = static_cast<unsigned>(marchMonth < 10 ? marchMonth + 3 : marchMonth - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return Date{year, month, day};
}

/// The UTC date of `seconds` since 1970-01-01 00:00:00 UTC; a negative value rounds down to its day.
constexpr Date dateFromSeconds(std::int64_t seconds) {
    constexpr std::int64_t kSecondsPerDay = 86400;
    std::int64_t days = seconds / kSecondsPerDay;
    if (seconds % kSecondsPerDay < 0) {
        --days;
    }
    return dateFromDays(days);
}

/// The days from 1970-01-01 to the date `year`-`month`-`day` (negative before it); the inverse of
/// dateFromDays. Counts in the same eras.
constexpr std::int64_t daysFromDate(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);                           // [0, 399]
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1; // [0, 365]
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;  // [0, 146096]
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

/// Whether `year` has a 29 February.
constexpr bool isLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

/// The days of `month` (1 to 12) in `year`.
constexpr unsigned daysInMonth(std::int64_t year, unsigned month) {
    constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace civil
} // namespace zav
