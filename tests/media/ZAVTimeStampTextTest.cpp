// SPDX-License-Identifier: Apache-2.0
// AAF time stamps to their text and to seconds since 1970: round trips over the 32-bit range, bad fields.
#include "ZAVMedia.h"
#include "ZAVMediaTestText.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using UTIL::aafTimeStamp_t;
using UTIL::ConvertTime;
using UTIL::ConvertTimeStampToString;
using UTIL::ConvertTimeStampToTime;
using UTIL::ConvertTimeString;

constexpr std::int32_t kLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighest = std::numeric_limits<std::int32_t>::max();

aafTimeStamp_t stampOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                       int fraction = 0) {
    aafTimeStamp_t stamp;
    stamp.date.year = static_cast<std::int16_t>(year);
    stamp.date.month = static_cast<std::uint8_t>(month);
    stamp.date.day = static_cast<std::uint8_t>(day);
    stamp.time.hour = static_cast<std::uint8_t>(hour);
    stamp.time.minute = static_cast<std::uint8_t>(minute);
    stamp.time.second = static_cast<std::uint8_t>(second);
    stamp.time.fraction = static_cast<std::uint8_t>(fraction);
    return stamp;
}

/// The stamp's text, or "<refused: CODE>".
std::string textOf(const aafTimeStamp_t& stamp) {
    char text[UTIL::kTimeStampStringSize];
    const std::int32_t result = ConvertTimeStampToString(&stamp, text, sizeof text);
    return result == S_OK ? std::string(text) : "<refused: " + zavtest::codeName(result) + ">";
}

/// The stamp's seconds as text, or "<refused: CODE>".
std::string secondsOf(const aafTimeStamp_t& stamp) {
    std::int32_t time = 12345;
    const std::int32_t result = ConvertTimeStampToTime(&stamp, &time);
    return result == S_OK ? std::to_string(time) : "<refused: " + zavtest::codeName(result) + ">";
}

const std::string kRefused = "<refused: " + zavtest::codeName(E_INVALIDARG) + ">";

TEST(ZAVTimeStampTextTest, WritesTheTextAndCountsTheSeconds) {
    const struct {
        aafTimeStamp_t stamp;
        const char* text;
        std::string seconds;
    } cases[] = {
        {stampOf(1970, 1, 1), "1970-01-01 00:00:00", "0"},
        {stampOf(1969, 12, 31, 23, 59, 59), "1969-12-31 23:59:59", "-1"},
        {stampOf(2004, 5, 6, 7, 8, 9), "2004-05-06 07:08:09", "1083827289"},
        {stampOf(2000, 2, 29), "2000-02-29 00:00:00", "951782400"},
        {stampOf(2001, 9, 9, 1, 46, 40), "2001-09-09 01:46:40", "1000000000"},
        // The ends of the 32-bit range, and just beyond them.
        {stampOf(2038, 1, 19, 3, 14, 7), "2038-01-19 03:14:07", std::to_string(kHighest)},
        {stampOf(2038, 1, 19, 3, 14, 8), "2038-01-19 03:14:08", kRefused},
        {stampOf(1901, 12, 13, 20, 45, 52), "1901-12-13 20:45:52", std::to_string(kLowest)},
        {stampOf(1901, 12, 13, 20, 45, 51), "1901-12-13 20:45:51", kRefused},
        {stampOf(1901, 12, 13), "1901-12-13 00:00:00", kRefused},
        // Four-digit years from 0 on have a text but no 32-bit time.
        {stampOf(0, 1, 1), "0000-01-01 00:00:00", kRefused},
        {stampOf(999, 3, 1), "0999-03-01 00:00:00", kRefused},
        {stampOf(9999, 12, 31, 23, 59, 59), "9999-12-31 23:59:59", kRefused},
        // The fraction is neither written nor counted.
        {stampOf(2004, 5, 6, 7, 8, 9, 75), "2004-05-06 07:08:09", "1083827289"},
        {stampOf(2004, 5, 6, 7, 8, 9, 255), "2004-05-06 07:08:09", "1083827289"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textOf(c.stamp), c.text);
        EXPECT_EQ(secondsOf(c.stamp), c.seconds);
    }
}

TEST(ZAVTimeStampTextTest, RefusesFieldsThatAreNoRealTimeAndWritesNothing) {
    const struct {
        const char* name;
        aafTimeStamp_t stamp;
    } cases[] = {
        {"year -1", stampOf(-1, 1, 1)},
        {"year 10000", stampOf(10000, 1, 1)},
        {"year -32768", stampOf(-32768, 1, 1)},
        {"month 0", stampOf(2004, 0, 1)},
        {"month 13", stampOf(2004, 13, 1)},
        {"day 0", stampOf(2004, 1, 0)},
        {"January 32", stampOf(2004, 1, 32)},
        {"April 31", stampOf(2004, 4, 31)},
        {"February 29 of 2023", stampOf(2023, 2, 29)},
        {"February 29 of 1900", stampOf(1900, 2, 29)},
        {"February 30 of 2000", stampOf(2000, 2, 30)},
        {"hour 24", stampOf(2004, 5, 6, 24, 0, 0)},
        {"minute 60", stampOf(2004, 5, 6, 0, 60, 0)},
        {"second 60", stampOf(2004, 5, 6, 23, 59, 60)},
        {"every byte 0xA5", stampOf(-23131, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5)},
        {"text that ConvertTimeString reads as 2004-13-45 99:99:99", stampOf(2004, 13, 45, 99, 99, 99)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char text[UTIL::kTimeStampStringSize];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(zavtest::codeName(ConvertTimeStampToString(&c.stamp, text, sizeof text)),
                  zavtest::codeName(E_INVALIDARG));
        EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, 'x'));
        EXPECT_EQ(secondsOf(c.stamp), kRefused);
    }
    // The leap days that the Gregorian rule keeps.
    EXPECT_EQ(textOf(stampOf(2000, 2, 29)), "2000-02-29 00:00:00");
    EXPECT_EQ(textOf(stampOf(2024, 2, 29)), "2024-02-29 00:00:00");
    EXPECT_EQ(textOf(stampOf(0, 2, 29)), "0000-02-29 00:00:00");
}

TEST(ZAVTimeStampTextTest, RefusesNullPointersAndShortBuffers) {
    const aafTimeStamp_t stamp = stampOf(2004, 5, 6, 7, 8, 9);
    char text[UTIL::kTimeStampStringSize + 1];
    std::memset(text, 'x', sizeof text);
    std::int32_t time = 7;
    EXPECT_EQ(ConvertTimeStampToString(nullptr, text, sizeof text), E_INVALIDARG);
    EXPECT_EQ(ConvertTimeStampToString(&stamp, nullptr, sizeof text), E_INVALIDARG);
    EXPECT_EQ(ConvertTimeStampToString(&stamp, text, UTIL::kTimeStampStringSize - 1), E_INVALIDARG);
    EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, 'x'));
    EXPECT_EQ(ConvertTimeStampToTime(nullptr, &time), E_INVALIDARG);
    EXPECT_EQ(ConvertTimeStampToTime(&stamp, nullptr), E_INVALIDARG);
    EXPECT_EQ(time, 7);
    ASSERT_EQ(ConvertTimeStampToString(&stamp, text, UTIL::kTimeStampStringSize), S_OK);
    EXPECT_STREQ(text, "2004-05-06 07:08:09");
    EXPECT_EQ(text[UTIL::kTimeStampStringSize], 'x');
}

TEST(ZAVTimeStampTextTest, EveryDayOfTheThirtyTwoBitRangeGoesBothWays) {
    // ConvertTimeString reads UTF-8 text without a started library; one object is assigned each day's text.
    zavtest::HostText host;
    IQRXString* object = host.utf8("");
    std::int64_t checked = 0;
    for (std::int64_t day = -24856; day * 86400 <= kHighest; ++day) {
        const std::int64_t start = day * 86400;
        // Any time of the day: ConvertTime drops the time of day, so the stamp counts back to midnight.
        const std::int64_t within = start + ((day * 7919) % 86400 + 86400) % 86400;
        const std::int64_t time = start < kLowest ? kLowest : within > kHighest ? kHighest : within;
        aafTimeStamp_t stamp;
        ASSERT_EQ(ConvertTime(static_cast<std::int32_t>(time), &stamp), S_OK);
        std::int32_t back = 0;
        const std::int32_t counted = ConvertTimeStampToTime(&stamp, &back);
        if (start < kLowest) {
            // 1901-12-13: the range starts at 20:45:52 of that day, so its midnight has no 32-bit value.
            ASSERT_EQ(counted, E_INVALIDARG);
        } else {
            ASSERT_EQ(counted, S_OK) << time;
            ASSERT_EQ(back, start) << time;
        }
        // Stamp to text to stamp, and text to stamp to text.
        char text[UTIL::kTimeStampStringSize];
        ASSERT_EQ(ConvertTimeStampToString(&stamp, text, sizeof text), S_OK) << time;
        ASSERT_EQ(object->AssignUTF8(kUnicodeTypeUTF8, reinterpret_cast<const unsigned char*>(text),
                                     static_cast<std::uint32_t>(std::strlen(text))),
                  0);
        aafTimeStamp_t read;
        std::memset(&read, 0xA5, sizeof read);
        ASSERT_EQ(ConvertTimeString(object, &read), S_OK) << text;
        ASSERT_EQ(std::memcmp(&read, &stamp, sizeof read), 0) << text;
        ++checked;
    }
    EXPECT_EQ(checked, 49712);
}

TEST(ZAVTimeStampTextTest, EverySecondOfADayCountsAndReadsBack) {
    // 2024-02-29, a leap day: 1709164800 at midnight.
    zavtest::HostText host;
    IQRXString* object = host.utf8("");
    for (int second = 0; second < 86400; ++second) {
        const aafTimeStamp_t stamp = stampOf(2024, 2, 29, second / 3600, second / 60 % 60, second % 60);
        std::int32_t time = 0;
        ASSERT_EQ(ConvertTimeStampToTime(&stamp, &time), S_OK);
        ASSERT_EQ(time, 1709164800 + second);
        char text[UTIL::kTimeStampStringSize];
        ASSERT_EQ(ConvertTimeStampToString(&stamp, text, sizeof text), S_OK);
        ASSERT_EQ(object->AssignUTF8(kUnicodeTypeUTF8, reinterpret_cast<const unsigned char*>(text), 19u), 0);
        aafTimeStamp_t read;
        ASSERT_EQ(ConvertTimeString(object, &read), S_OK);
        ASSERT_EQ(std::memcmp(&read, &stamp, sizeof read), 0) << text;
    }
}

} // namespace
