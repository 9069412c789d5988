// SPDX-License-Identifier: Apache-2.0
// zavutil's text of a listing's details; the local time zone's offset is the one part each system gives.
#include "EntryText.h"

#include "ZAVCivilCalendar.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include "ZAVWindows.h"
#else
#include <ctime>
#endif

namespace zavutil {

namespace {

// Turns an entry's stored time and attribute bits into the text a listing prints. isoTime shifts
// the seconds by the offset that localOffset finds, splits them into a day and a time of day, and
// writes the offset through twoDigits; nanosecondsText works on the stored seconds and nanoseconds
// with no time zone. Attribute bits are matched against fixed tables whose order sets the order of
// the output.
constexpr std::int64_t kSecondsPerDay = 86400;

/// The local time zone's offset from UTC, in seconds, at the instant `seconds`; false when the system
/// gives none for it.
bool localOffset(std::int64_t seconds, std::int64_t& offset) {
#if defined(_WIN32)
    // SYSTEMTIME holds the years 1601 to 30827.
    constexpr std::int64_t kEpochSeconds = 11644473600;
    constexpr std::int64_t kLastSecond = 910692730085 - 86400 * 366;
    // The day kept free at the lower end leaves room for zones west of UTC, whose local time would
    // otherwise fall before 1601. The upper bound also keeps the tick count below 2^63, which the
    // signed subtraction below relies on.
    if (seconds < -kEpochSeconds + kSecondsPerDay || seconds > kLastSecond) {
        return false;
    }
    const std::uint64_t ticks = static_cast<std::uint64_t>(seconds + kEpochSeconds) * 10000000u;
    FILETIME utcTime;
    utcTime.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    utcTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME utcFields;
    SYSTEMTIME localFields;
    FILETIME localTime;
    if (!FileTimeToSystemTime(&utcTime, &utcFields) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utcFields, &localFields) ||
        !SystemTimeToFileTime(&localFields, &localTime)) {
        return false;
    }
    const std::uint64_t localTicks =
        (static_cast<std::uint64_t>(localTime.dwHighDateTime) << 32) | localTime.dwLowDateTime;
    // The local fields were read back as if they were UTC, so the difference is the offset: one
    // hour ahead is 36000000000 ticks, which gives 3600.
    offset = (static_cast<std::int64_t>(localTicks) - static_cast<std::int64_t>(ticks)) / 10000000;
    return true;
#else
    const auto instant = static_cast<std::time_t>(seconds);
    // POSIX does not require localtime_r to read the TZ setting itself, so it is loaded first.
    tzset();
    struct tm fields {};
    if (localtime_r(&instant, &fields) == nullptr) {
        return false;
    }
    offset = fields.tm_gmtoff;
    return true;
#endif
}

std::string twoDigits(std::int64_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02d", static_cast<int>(value));
    return text;
}

} // namespace

std::string isoTime(const UTIL::ZAVTime& time, bool utc) {
    std::int64_t offset = 0;
    // A failed lookup leaves `offset` at 0, so the fields below stay in UTC and the "Z" is true of
    // them.
    const bool local = !utc && localOffset(time.seconds, offset);
    const std::int64_t seconds = time.seconds + offset;
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t ofDay = seconds % kSecondsPerDay;
    // Division rounds toward zero, so instants before the epoch step back a day: -1 gives day 0
    // and -1, corrected to day -1 and 86399, which is 23:59:59.
    if (ofDay < 0) {
        ofDay += kSecondsPerDay;
        --days;
    }
    const zav::civil::Date date = zav::civil::dateFromDays(days);
    char text[64];
    // The sign is written apart because a minus would count toward the four-character width: year
    // -5 becomes "-0005".
    std::snprintf(text, sizeof text, "%s%04lld-%02u-%02uT%02d:%02d:%02d", date.year < 0 ? "-" : "",
                  static_cast<long long>(date.year < 0 ? -date.year : date.year), date.month, date.day,
                  static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60), static_cast<int>(ofDay % 60));
    std::string out = text;
    if (!local) {
        return out + "Z";
    }
    const std::int64_t magnitude = offset < 0 ? -offset : offset;
    out += offset < 0 ? '-' : '+';
    out += twoDigits(magnitude / 3600) + ":" + twoDigits(magnitude / 60 % 60);
    // An offset of -1521 seconds gives "-00:25:21"; one of whole minutes stops after the minutes.
    if (magnitude % 60 != 0) {
        out += ":" + twoDigits(magnitude % 60);
    }
    return out;
}

std::string nanosecondsText(const UTIL::ZAVTime& time) {
    // seconds * 10^9 + nanoseconds, written as the whole seconds and nine digits: before 1970 the magnitude
    // is (-seconds - 1) whole seconds and 10^9 - nanoseconds.
    std::int64_t whole = time.seconds;
    std::uint32_t part = time.nanoseconds;
    bool negative = false;
    if (whole < 0) {
        negative = true;
        // A whole second has nothing to borrow; the other branch would make the part 1000000000,
        // which is ten digits. With -2 s and 500000000 ns, that branch gives 1 and 500000000,
        // hence "-1500000000".
        if (part == 0) {
            whole = -whole;
        } else {
            whole = -whole - 1;
            part = 1000000000u - part;
        }
    }
    char text[48];
    // Without whole seconds the part goes unpadded, since a number has no leading zeros: -1 s and
    // 999999999 ns give "-1". Otherwise the nine-digit padding keeps the place values.
    if (whole == 0) {
        std::snprintf(text, sizeof text, "%s%u", negative && part != 0 ? "-" : "", static_cast<unsigned>(part));
    } else {
        std::snprintf(text, sizeof text, "%s%lld%09u", negative ? "-" : "", static_cast<long long>(whole),
                      static_cast<unsigned>(part));
    }
    return text;
}

std::string attributeNamesJson(std::uint32_t attributes) {
    static const struct {
        std::uint32_t bit;
        const char* name;
    } kNames[] = {
        {0x1, "READONLY"},   {0x2, "HIDDEN"},       {0x4, "SYSTEM"},         {0x10, "DIRECTORY"},
        {0x20, "ARCHIVE"},   {0x40, "DEVICE"},      {0x80, "NORMAL"},        {0x100, "TEMPORARY"},
        {0x200, "SPARSE_FILE"}, {0x400, "REPARSE_POINT"}, {0x800, "COMPRESSED"}, {0x1000, "OFFLINE"},
        {0x2000, "NOT_CONTENT_INDEXED"}, {0x4000, "ENCRYPTED"}, {0x8000, "INTEGRITY_STREAM"},
        {0x10000, "VIRTUAL"}, {0x20000, "NO_SCRUB_DATA"}, {0x40000, "RECALL_ON_OPEN"}, {0x80000, "PINNED"},
        {0x100000, "UNPINNED"}, {0x400000, "RECALL_ON_DATA_ACCESS"},
    };
    std::string out;
    std::uint32_t named = 0;
    for (const auto& entry : kNames) {
        if ((attributes & entry.bit) != 0) {
            out += out.empty() ? "\"" : ",\"";
            out += entry.name;
            out += '"';
            named |= entry.bit;
        }
    }
    // A bit without a name is given by its value, so that nothing the system reports is lost.
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        // Values without a name follow the named ones: 0x28 gives "ARCHIVE","0x8". The loop ends
        // when the shift pushes the bit out of 32 bits and leaves 0.
        if ((attributes & bit & ~named) != 0) {
            char text[16];
            std::snprintf(text, sizeof text, "\"0x%X\"", static_cast<unsigned>(bit));
            out += out.empty() ? "" : ",";
            out += text;
        }
    }
    return out;
}

std::string modeText(std::uint32_t attributes) {
    std::string mode = "------";
    const struct {
        std::uint32_t bit;
        char letter;
    } kLetters[] = {{UTIL::kEntryAttributeDirectory, 'd'}, {UTIL::kEntryAttributeArchive, 'a'},
                    {UTIL::kEntryAttributeReadOnly, 'r'},  {UTIL::kEntryAttributeHidden, 'h'},
                    {UTIL::kEntryAttributeSystem, 's'},    {UTIL::kEntryAttributeReparsePoint, 'l'}};
    for (std::size_t i = 0; i < 6; ++i) {
        // The table index is also the column, so a hidden directory with no other bit of the table
        // shows as "d--h--".
        if ((attributes & kLetters[i].bit) != 0) {
            mode[i] = kLetters[i].letter;
        }
    }
    return mode;
}

} // namespace zavutil
