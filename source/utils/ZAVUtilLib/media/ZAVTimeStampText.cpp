// SPDX-License-Identifier: Apache-2.0
// AAF time stamps back to their date-time text and to seconds since 1970.
#include "ZAVMedia.h"
#include "ZAVResult.h"

#include "ZAVCivilCalendar.h"

#include <limits>

namespace UTIL {

namespace {

// Turns a time stamp into fixed-width text or into a signed 32-bit count of seconds from 1970.
// Both conversions first put the stamp through the same calendar check, so the digit writer and
// the day arithmetic get only fields in range. A refused stamp leaves the caller's output as it
// was.
constexpr std::int64_t kSecondsPerDay = 86400;

/// Whether the stamp's date and time of day are a real time with a four-digit year; the fraction is not
/// looked at.
bool isRealTime(const aafTimeStamp_t& stamp) {
    const aafDateStruct_t& date = stamp.date;
    if (date.year < 0 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1) {
        return false;
    }
    // Second 60 is refused, so a leap second converts to neither form.
    return date.day <= zav::civil::daysInMonth(date.year, date.month) && stamp.time.hour <= 23 &&
           stamp.time.minute <= 59 && stamp.time.second <= 59;
}

// Needs a value below 100: 100 would give ':' as its first character. Writes no ending zero.
char* writeTwoDigits(char* out, unsigned value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

} // namespace

std::int32_t ConvertTimeStampToString(const aafTimeStamp_t* pStamp, char* text, std::size_t size) {
    if (pStamp == nullptr || text == nullptr || size < kTimeStampStringSize || !isRealTime(*pStamp)) {
        return E_INVALIDARG;
    }
    const auto year = static_cast<unsigned>(pStamp->date.year);
    // Year 476 splits into 4 and 76 and comes out as "0476".
    char* out = writeTwoDigits(text, year / 100);
    out = writeTwoDigits(out, year % 100);
    *out++ = '-';
    out = writeTwoDigits(out, pStamp->date.month);
    *out++ = '-';
    out = writeTwoDigits(out, pStamp->date.day);
    *out++ = ' ';
    out = writeTwoDigits(out, pStamp->time.hour);
    *out++ = ':';
    out = writeTwoDigits(out, pStamp->time.minute);
    *out++ = ':';
    out = writeTwoDigits(out, pStamp->time.second);
    *out = '\0';
    return S_OK;
}

std::int32_t ConvertTimeStampToTime(const aafTimeStamp_t* pStamp, std::int32_t* pTime) {
    if (pStamp == nullptr || pTime == nullptr || !isRealTime(*pStamp)) {
        return E_INVALIDARG;
    }
    // Summed in 64 bits, since year 9999 reaches about 253 billion seconds.
    const std::int64_t seconds =
        zav::civil::daysFromDate(pStamp->date.year, pStamp->date.month, pStamp->date.day) * kSecondsPerDay +
        pStamp->time.hour * 3600 + pStamp->time.minute * 60 + pStamp->time.second;
    // The last second that fits is 2038-01-19 03:14:07, which is 2147483647.
    if (seconds < std::numeric_limits<std::int32_t>::min() ||
        seconds > std::numeric_limits<std::int32_t>::max()) {
        return E_INVALIDARG;
    }
    *pTime = static_cast<std::int32_t>(seconds);
    return S_OK;
}

} // namespace UTIL
