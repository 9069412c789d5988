// SPDX-License-Identifier: Apache-2.0
// AAF time stamps from time values (every day of the 32-bit range) and from date-time text.
#include "FaultHost.h"
#include "HostFixture.h"
#include "ZAVMedia.h"
#include "FailingAllocator.h"
#include "ZAVMediaTestText.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using UTIL::aafTimeStamp_t;
using UTIL::ConvertTime;
using UTIL::ConvertTimeString;
using zavtest::HostText;

// A stamp filled with 0xA5 bytes shows which fields a call stored and which it left as they were.
constexpr std::int16_t kKeptYear = static_cast<std::int16_t>(0xA5A5);
constexpr std::uint8_t kKept = 0xA5;

aafTimeStamp_t filledStamp() {
    aafTimeStamp_t stamp;
    std::memset(&stamp, 0xA5, sizeof stamp);
    return stamp;
}

aafTimeStamp_t stampOf(std::int16_t year, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                       std::uint8_t minute, std::uint8_t second, std::uint8_t fraction) {
    aafTimeStamp_t stamp;
    stamp.date.year = year;
    stamp.date.month = month;
    stamp.date.day = day;
    stamp.time.hour = hour;
    stamp.time.minute = minute;
    stamp.time.second = second;
    stamp.time.fraction = fraction;
    return stamp;
}

std::string text(const aafTimeStamp_t& s) {
    return std::to_string(s.date.year) + "-" + std::to_string(s.date.month) + "-" +
           std::to_string(s.date.day) + " " + std::to_string(s.time.hour) + ":" +
           std::to_string(s.time.minute) + ":" + std::to_string(s.time.second) + "." +
           std::to_string(s.time.fraction);
}

void expectStamp(const aafTimeStamp_t& actual, const aafTimeStamp_t& expected) {
    EXPECT_EQ(text(actual), text(expected));
    EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0);
}

TEST(ZAVTimeStampTest, ConvertsTimeValuesToTheirUtcDate) {
    const struct {
        std::int32_t time;
        std::int16_t year;
        std::uint8_t month, day;
    } cases[] = {
        {0, 1970, 1, 1},
        {86399, 1970, 1, 1},
        {86400, 1970, 1, 2},
        {951782400, 2000, 2, 29},
        {951868799, 2000, 2, 29},
        {951868800, 2000, 3, 1},
        {1000000000, 2001, 9, 9},
        {2147483647, 2038, 1, 19},
        // Before 1970: each second belongs to the day that contains it.
        {-1, 1969, 12, 31},
        {-86400, 1969, 12, 31},
        {-86401, 1969, 12, 30},
        {-31536000, 1969, 1, 1},
        {-31536001, 1968, 12, 31},
        {-310478400, 1960, 2, 29},
        {-946771200, 1940, 1, 1},
        {-2077747200, 1904, 2, 29},
        {-2077660800, 1904, 3, 1},
        {-2147472000, 1901, 12, 14},
        {-2147472001, 1901, 12, 13},
        {std::numeric_limits<std::int32_t>::min(), 1901, 12, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.time);
        aafTimeStamp_t stamp = filledStamp();
        ASSERT_EQ(ConvertTime(c.time, &stamp), S_OK);
        expectStamp(stamp, stampOf(c.year, c.month, c.day, 0, 0, 0, 0));
    }
}

TEST(ZAVTimeStampTest, EveryDayOfTheThirtyTwoBitRangeMatchesACalendarWalk) {
    // The oracle walks the Gregorian calendar one day at a time from 1901-12-13, day -24856.
    const auto daysInMonth = [](int year, int month) {
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return month == 2 && leap ? 29 : kDays[month - 1];
    };
    int year = 1901;
    int month = 12;
    int day = 13;
    const std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    const std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    for (std::int64_t dayIndex = -24856; dayIndex * 86400 <= highest; ++dayIndex) {
        const std::int64_t first = std::max(dayIndex * 86400, lowest);
        const std::int64_t last = std::min(dayIndex * 86400 + 86399, highest);
        for (const std::int64_t time : {first, last}) {
            aafTimeStamp_t stamp = filledStamp();
            ASSERT_EQ(ConvertTime(static_cast<std::int32_t>(time), &stamp), S_OK);
            ASSERT_EQ(text(stamp),
                      text(stampOf(static_cast<std::int16_t>(year), static_cast<std::uint8_t>(month),
                                   static_cast<std::uint8_t>(day), 0, 0, 0, 0)))
                << "time " << time;
        }
        if (++day > daysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    EXPECT_EQ(text(stampOf(static_cast<std::int16_t>(year), static_cast<std::uint8_t>(month),
                           static_cast<std::uint8_t>(day), 0, 0, 0, 0)),
              text(stampOf(2038, 1, 20, 0, 0, 0, 0)));
}

TEST(ZAVTimeStampTest, ConvertsOnManyThreadsAtOnce) {
    // Each thread converts its own spread of values; all agree with one thread's results.
    constexpr int kThreads = 8;
    constexpr std::int64_t kStep = 86400 * 97 + 3601;
    std::vector<std::string> expected;
    for (std::int64_t t = std::numeric_limits<std::int32_t>::min();
         t <= std::numeric_limits<std::int32_t>::max(); t += kStep) {
        aafTimeStamp_t stamp{};
        ConvertTime(static_cast<std::int32_t>(t), &stamp);
        expected.push_back(text(stamp));
    }
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&results, i] {
            for (int round = 0; round < 20; ++round) {
                results[i].clear();
                for (std::int64_t t = std::numeric_limits<std::int32_t>::min();
                     t <= std::numeric_limits<std::int32_t>::max(); t += kStep) {
                    aafTimeStamp_t stamp{};
                    ConvertTime(static_cast<std::int32_t>(t), &stamp);
                    results[i].push_back(text(stamp));
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_TRUE(results[i] == expected) << "thread " << i;
    }
}

TEST(ZAVTimeStampTest, NullStampIsAnInvalidArgument) {
    EXPECT_EQ(zavtest::codeName(ConvertTime(0, nullptr)), zavtest::codeName(E_INVALIDARG));
    EXPECT_EQ(zavtest::codeName(ConvertTimeString(nullptr, nullptr)), zavtest::codeName(E_INVALIDARG));
    HostText host;
    EXPECT_EQ(zavtest::codeName(ConvertTimeString(host.utf8("2004-05-06 07:08:09"), nullptr)),
              zavtest::codeName(E_INVALIDARG));
}

TEST(ZAVTimeStampTest, BeforeStartUpReadsUtf8TextAndRefusesTextThatNeedsConverting) {
    HostText host;
    const struct {
        const char* name;
        IQRXString* text;
        std::int32_t result;
        aafTimeStamp_t expected;
    } cases[] = {
        {"UTF-8 text is read in place", host.utf8("2004-05-06 07:08:09"), S_OK,
         stampOf(2004, 5, 6, 7, 8, 9, 0)},
        {"null text", nullptr, ZAV_E_NOSTRING, filledStamp()},
        {"UTF-16 text", host.units16(kUnicodeTypeUTF16, u"2004-05-06 07:08:09"), ZAV_E_NOSTRING,
         filledStamp()},
        {"WCHAR text", host.units16(kUnicodeTypeWCHAR, u"2004-05-06 07:08:09"), ZAV_E_NOSTRING,
         filledStamp()},
        {"UTF-32 text", host.utf32(U"2004-05-06 07:08:09"), ZAV_E_NOSTRING, filledStamp()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        aafTimeStamp_t stamp = filledStamp();
        EXPECT_EQ(zavtest::codeName(ConvertTimeString(c.text, &stamp)), zavtest::codeName(c.result));
        expectStamp(stamp, c.expected);
    }
}

TEST(ZAVTimeStampTest, HostFailuresAreReturnedAndLeaveTheStampUntouched) {
    using zavtest::FailingString;
    using zavtest::kHostFailure;
    {
        // The UTF-8 text cannot be read.
        FailingString* text = new FailingString(kUnicodeTypeUTF8, kHostFailure);
        aafTimeStamp_t stamp = filledStamp();
        EXPECT_EQ(zavtest::codeName(ConvertTimeString(text, &stamp)), zavtest::codeName(kHostFailure));
        expectStamp(stamp, filledStamp());
        text->Release();
    }
    {
        // The copy that converts the text to UTF-8 cannot be assigned.
        HostText host;
        zavtest::FailingStringClass failing(kHostFailure);
        const zavtest::StringClassSwap swap(&failing);
        aafTimeStamp_t stamp = filledStamp();
        EXPECT_EQ(zavtest::codeName(
                      ConvertTimeString(host.units16(kUnicodeTypeUTF16, u"2004-05-06 07:08:09"), &stamp)),
                  zavtest::codeName(kHostFailure));
        expectStamp(stamp, filledStamp());
    }
    EXPECT_EQ(FailingString::live(), 0);
}

TEST(ZAVTimeStampTest, EveryFailingHostCallIsReturnedWithTheStampUntouched) {
    namespace fault = zavtest::fault;
    HostText host(fault::createFactory);
    const zavtest::StringClassSwap swap(host.classObject());
    const struct {
        const char* name;
        IQRXString* text;
    } cases[] = {
        {"UTF-8 text", host.utf8("2004-05-06 07:08:09")},
        {"UTF-16 text", host.units16(kUnicodeTypeUTF16, u"2004-05-06 07:08:09")},
        {"UTF-32 text", host.utf32(U"2004-05-06 07:08:09")},
    };
    for (const auto& c : cases) {
        const std::uint32_t points = fault::sweep(c.name, [&] {
            aafTimeStamp_t stamp = filledStamp();
            const std::int32_t result = ConvertTimeString(c.text, &stamp);
            if (result != S_OK) {
                expectStamp(stamp, filledStamp());
                throw result;
            }
            expectStamp(stamp, stampOf(2004, 5, 6, 7, 8, 9, 0));
        });
        EXPECT_GE(points, 1u) << c.name;
    }
}

using ZAVTimeStampStartedTest = zavtest::StartedLibrary;

TEST_F(ZAVTimeStampStartedTest, ReadsTheFieldsAtTheirFixedPositions) {
    const struct {
        std::string text;
        std::int32_t result;
        aafTimeStamp_t expected;
    } cases[] = {
        {"2004-05-06 07:08:09", S_OK, stampOf(2004, 5, 6, 7, 8, 9, 0)},
        // Separators are not examined, and nothing from byte 19 on.
        {"2004:05:06 07:08:09", S_OK, stampOf(2004, 5, 6, 7, 8, 9, 0)},
        {"2004-05-06T07:08:09", S_OK, stampOf(2004, 5, 6, 7, 8, 9, 0)},
        {"2004-05-06 07:08:09.75 and more text", S_OK, stampOf(2004, 5, 6, 7, 8, 9, 0)},
        {"20040506070809xxxxx", S_OK, stampOf(2004, 50, 7, 80, 0, 0, 0)},
        // The text ends before a field: what was read stays stored, the rest keeps its contents.
        {"", E_UNEXPECTED, stampOf(0, kKept, kKept, kKept, kKept, kKept, kKept)},
        {"2004", E_UNEXPECTED, stampOf(2004, kKept, kKept, kKept, kKept, kKept, kKept)},
        {"2004-05-06", E_UNEXPECTED, stampOf(2004, 5, 6, kKept, kKept, kKept, kKept)},
        {"2004-05-06 ", E_UNEXPECTED, stampOf(2004, 5, 6, 0, kKept, kKept, kKept)},
        {"2004-05-06 07:08", E_UNEXPECTED, stampOf(2004, 5, 6, 7, 8, kKept, kKept)},
        // A field at the very end is empty and reads as 0; a field cut short reads what is there.
        {"2004-05-06 07:08:", S_OK, stampOf(2004, 5, 6, 7, 8, 0, 0)},
        {"2004-05-06 07:08:5", S_OK, stampOf(2004, 5, 6, 7, 8, 5, 0)},
        // No range tests; values keep their low 8 bits.
        {"2004-13-45 99:99:99", S_OK, stampOf(2004, 13, 45, 99, 99, 99, 0)},
        {"2004--1-06 07:08:09", S_OK, stampOf(2004, 255, 6, 7, 8, 9, 0)},
        {"-999-+1- 6 -0:  :9x", S_OK, stampOf(-999, 1, 6, 0, 0, 9, 0)},
        {"abcd-ef-gh ij:kl:mn", S_OK, stampOf(0, 0, 0, 0, 0, 0, 0)},
        {"0000-00-00 00:00:00", S_OK, stampOf(0, 0, 0, 0, 0, 0, 0)},
        {"9999-12-31 23:59:59", S_OK, stampOf(9999, 12, 31, 23, 59, 59, 0)},
        // Positions count UTF-8 bytes: a two-byte character in front shifts every field by one.
        {"\xC3\xA9"
         "2004-05-06 07:08:09",
         S_OK, stampOf(0, 4, 5, 6, 7, 8, 0)},
    };
    HostText host;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        aafTimeStamp_t stamp = filledStamp();
        EXPECT_EQ(zavtest::codeName(ConvertTimeString(host.utf8(c.text), &stamp)),
                  zavtest::codeName(c.result));
        expectStamp(stamp, c.expected);
    }
}

TEST_F(ZAVTimeStampStartedTest, ReadsTextInEveryEncodingAndLeavesTheCallersObjectAsItWas) {
    HostText host;
    const struct {
        const char* name;
        IQRXString* text;
        _qrxUnicodeType type;
    } cases[] = {
        {"UTF-8", host.utf8("2004-05-06 07:08:09"), kUnicodeTypeUTF8},
        {"UTF-16", host.units16(kUnicodeTypeUTF16, u"2004-05-06 07:08:09"), kUnicodeTypeUTF16},
        {"WCHAR", host.units16(kUnicodeTypeWCHAR, u"2004-05-06 07:08:09"), kUnicodeTypeWCHAR},
        {"UTF-32", host.utf32(U"2004-05-06 07:08:09"), kUnicodeTypeUTF32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        aafTimeStamp_t stamp = filledStamp();
        EXPECT_EQ(ConvertTimeString(c.text, &stamp), S_OK);
        expectStamp(stamp, stampOf(2004, 5, 6, 7, 8, 9, 0));
        EXPECT_EQ(c.text->GetUnicodeType(), c.type);
        EXPECT_TRUE(zavtest::wideUnits(c.text) == u"2004-05-06 07:08:09");
    }
}

TEST_F(ZAVTimeStampStartedTest, AnExhaustedAllocationIsUnexpectedAndKeepsTheFieldsStoredSoFar) {
    HostText host;
    const struct {
        const char* name;
        IQRXString* text;
    } cases[] = {
        {"UTF-8 text", host.utf8("2004-05-06 07:08:09")},
        {"UTF-16 text", host.units16(kUnicodeTypeUTF16, u"2004-05-06 07:08:09")},
    };
    const aafTimeStamp_t complete = stampOf(2004, 5, 6, 7, 8, 9, 0);
    for (const auto& c : cases) {
        // One run first: the host may keep a converted form of the text in its object, which is no leak.
        aafTimeStamp_t warm = filledStamp();
        ASSERT_EQ(ConvertTimeString(c.text, &warm), S_OK);
        const std::uint32_t points = zavtest::alloc::sweep(c.name, [&] {
            aafTimeStamp_t stamp = filledStamp();
            const std::int32_t result = ConvertTimeString(c.text, &stamp);
            zavtest::alloc::disarm();
            if (result == S_OK) {
                expectStamp(stamp, complete);
                return;
            }
            // The host's own code when its allocation failed, E_UNEXPECTED when the library's did.
            EXPECT_TRUE(result == E_UNEXPECTED || result == QRX_E_OUTOFMEMORY) << zavtest::codeName(result);
            // Every field holds what the caller had or its value from the text.
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&stamp);
            const unsigned char* full = reinterpret_cast<const unsigned char*>(&complete);
            for (std::size_t i = 0; i < sizeof stamp; ++i) {
                EXPECT_TRUE(bytes[i] == 0xA5 || bytes[i] == full[i]) << "byte " << i;
            }
        });
        EXPECT_GE(points, 1u) << c.name;
    }
}

TEST_F(ZAVTimeStampStartedTest, NullTextIsNoString) {
    aafTimeStamp_t stamp = filledStamp();
    EXPECT_EQ(zavtest::codeName(ConvertTimeString(nullptr, &stamp)), zavtest::codeName(ZAV_E_NOSTRING));
    expectStamp(stamp, filledStamp());
}

} // namespace
