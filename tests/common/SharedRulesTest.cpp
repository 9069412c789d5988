// SPDX-License-Identifier: Apache-2.0
// SharedRulesTest: the small rules of source/common that the library, the host and the tool share: hex
// digits, the civil calendar and the log file's name.
#include "ZAVCivilCalendar.h"
#include "ZAVHex.h"
#include "ZAVLogFileName.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace {

TEST(SharedRulesTest, HexDigitsAgreeWithTheCLibrary) {
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const char text[2] = {static_cast<char>(c), '\0'};
        const int expected = std::isxdigit(c) ? static_cast<int>(std::strtol(text, nullptr, 16)) : -1;
        EXPECT_EQ(zav::hexValue(static_cast<char>(c)), expected);
    }
    // UTF-16 units are read too: one whose low byte is a digit is none (fullwidth digits are none either).
    for (const std::uint32_t unit : {0x0130u, 0x0141u, 0x0166u, 0x1041u, 0xFF10u, 0xFF21u, 0x10030u}) {
        SCOPED_TRACE(unit);
        EXPECT_EQ(zav::hexValue(unit), -1);
    }
    for (unsigned value = 0; value < 16; ++value) {
        EXPECT_EQ(zav::hexValue(zav::upperHexDigit(value)), static_cast<int>(value));
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(zav::upperHexDigit(value))));
    }
}

// Walks day by day across the leap rules and era boundaries: each next day is the calendar's next date.
TEST(SharedRulesTest, CalendarDaysAndDatesAreInverseDayByDay) {
    const struct {
        std::int64_t year;
        unsigned month;
        unsigned day;
        std::int64_t days;
    } anchors[] = {
        {1970, 1, 1, 0},      {1601, 1, 1, -134774}, {2000, 2, 29, 11016},
        {1900, 3, 1, -25508}, {-1, 12, 31, -719529},
    };
    for (const auto& anchor : anchors) {
        SCOPED_TRACE(anchor.days);
        EXPECT_EQ(zav::civil::daysFromDate(anchor.year, anchor.month, anchor.day), anchor.days);
        const zav::civil::Date date = zav::civil::dateFromDays(anchor.days);
        EXPECT_EQ(date.year, anchor.year);
        EXPECT_EQ(date.month, anchor.month);
        EXPECT_EQ(date.day, anchor.day);
    }
    zav::civil::Date expected = zav::civil::dateFromDays(-800000);
    for (std::int64_t days = -800000; days < 800000; ++days) {
        const zav::civil::Date date = zav::civil::dateFromDays(days);
        ASSERT_EQ(date.year, expected.year) << days;
        ASSERT_EQ(date.month, expected.month) << days;
        ASSERT_EQ(date.day, expected.day) << days;
        ASSERT_EQ(zav::civil::daysFromDate(date.year, date.month, date.day), days);
        // The next date by the month lengths.
        if (++expected.day > zav::civil::daysInMonth(expected.year, expected.month)) {
            expected.day = 1;
            if (++expected.month > 12) {
                expected.month = 1;
                ++expected.year;
            }
        }
    }
    EXPECT_TRUE(zav::civil::isLeapYear(2000));
    EXPECT_FALSE(zav::civil::isLeapYear(1900));
    EXPECT_TRUE(zav::civil::isLeapYear(2024));
    EXPECT_FALSE(zav::civil::isLeapYear(2023));
}

TEST(SharedRulesTest, LogFileNameCarriesTheLocalDate) {
    std::tm local{};
    local.tm_year = 126;
    local.tm_mon = 11;
    local.tm_mday = 22;
    EXPECT_EQ(zav::logFileName(&local), "ZAVLogger12_22_26.log");
    local.tm_year = 100;
    local.tm_mon = 0;
    local.tm_mday = 5;
    EXPECT_EQ(zav::logFileName(&local), "ZAVLogger01_05_00.log");
    EXPECT_EQ(zav::logFileName(nullptr), "ZAVLogger.log");
}

} // namespace
