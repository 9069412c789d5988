// SPDX-License-Identifier: Apache-2.0
// FileTimesTest: FILETIME arithmetic and calendar fields, checked against the system split on Windows.
#include "TempTree.h"

#include "platform/ZAVFileTimes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

namespace fs = UTIL::fs;

TEST(FileTimesTest, FileTimesCountFrom1601) {
    EXPECT_EQ(fs::fileTimeFromUnix(0, 0).ticks, 116444736000000000u);
    EXPECT_EQ(fs::fileTimeFromUnix(1626350400, 500).ticks, 132708240000000005u); // 2021-07-15 12:00:00 UTC
    EXPECT_EQ(fs::fileTimeFromUnix(-11644473600, 0).ticks, 0u);
    EXPECT_EQ(fs::fileTimeFromUnix(-11644473600, 100).ticks, 1u) << "the first tick of 1601";
    EXPECT_EQ(fs::fileTimeFromUnix(-11644473601, 0).ticks, 0u) << "before 1601 clamps";
    EXPECT_EQ(fs::unixSecondsFromFileTime(fs::FileTime{132708240009999999u}), 1626350400);
    EXPECT_EQ(fs::unixSecondsFromFileTime(fs::FileTime{0}), -11644473600);

    fs::FileTime shifted{7};
    EXPECT_EQ(fs::shiftFileTime(fs::FileTime{116444736000000000u}, 3600, shifted), 0u);
    EXPECT_EQ(shifted.ticks, 116444772000000000u);
    shifted = fs::FileTime{7};
    EXPECT_EQ(fs::shiftFileTime(fs::FileTime{5}, -1, shifted), zav::kErrorInvalidParameter);
    EXPECT_EQ(fs::shiftFileTime(fs::FileTime{0x7FFFFFFFFFFFFFFFu}, 1, shifted), zav::kErrorInvalidParameter);
    EXPECT_EQ(fs::shiftFileTime(fs::FileTime{0x8000000000000000u}, -1, shifted), zav::kErrorInvalidParameter);
    EXPECT_EQ(shifted.ticks, 7u);
}

TEST(FileTimesTest, InstantsPastTheLastFileTimeGiveTheLastOne) {
    // A POSIX file system may hold any 64-bit time (tmpfs does); a FILETIME ends at 2^63 - 1 ticks (30828).
    constexpr std::uint64_t kLast = 0x7FFFFFFFFFFFFFFFu;
    EXPECT_EQ(fs::fileTimeFromUnix(910692730085, 0).ticks, kLast - 4775807) << "the last whole second";
    EXPECT_EQ(fs::fileTimeFromUnix(910692730085, 477580600).ticks, kLast - 1);
    EXPECT_EQ(fs::fileTimeFromUnix(910692730085, 477580700).ticks, kLast) << "the last tick itself";
    EXPECT_EQ(fs::fileTimeFromUnix(910692730085, 477580800).ticks, kLast);
    EXPECT_EQ(fs::fileTimeFromUnix(910692730086, 0).ticks, kLast);
    // 2^57 + 10^9 seconds is 78125 times 2^64 ticks past 2001-09-09: wrapped, it would read as that day.
    EXPECT_EQ(fs::fileTimeFromUnix((std::int64_t{1} << 57) + 1000000000, 0).ticks, kLast);
    EXPECT_EQ(fs::fileTimeFromUnix(INT64_MAX, 999999999).ticks, kLast);
    EXPECT_EQ(fs::unixSecondsFromFileTime(fs::FileTime{kLast}), 910692730085);
}

// The calendar split is checked against the build's own FileTimeToSystemTime: the system's on Windows.
TEST(FileTimesTest, CalendarFieldsMatchTheSystemSplit) {
    const struct {
        std::uint64_t ticks;
        fs::SystemTime fields; // year, month, dayOfWeek, day, hour, minute, second, milliseconds
    } cases[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {116444736000000000u, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {132708240000000005u, {2021, 7, 4, 15, 12, 0, 0, 0}},
        {132551856001239999u, {2021, 1, 5, 15, 12, 0, 0, 123}},
        {125963423990000000u, {2000, 2, 2, 29, 23, 59, 59, 0}},
        {125963424000000000u, {2000, 3, 3, 1, 0, 0, 0, 0}},
        {0x7FFFFFFFFFFFFFFFu, {30828, 9, 4, 14, 2, 48, 5, 477}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.ticks);
        fs::SystemTime mine;
        ASSERT_EQ(fs::splitFileTime(fs::FileTime{row.ticks}, mine), 0u);
        fs::SystemTime system;
        ASSERT_EQ(fs::fileTimeToSystemTime(fs::FileTime{row.ticks}, system), 0u);
        for (const fs::SystemTime& fields : {mine, system}) {
            EXPECT_EQ(fields.year, row.fields.year);
            EXPECT_EQ(fields.month, row.fields.month);
            EXPECT_EQ(fields.dayOfWeek, row.fields.dayOfWeek);
            EXPECT_EQ(fields.day, row.fields.day);
            EXPECT_EQ(fields.hour, row.fields.hour);
            EXPECT_EQ(fields.minute, row.fields.minute);
            EXPECT_EQ(fields.second, row.fields.second);
            EXPECT_EQ(fields.milliseconds, row.fields.milliseconds);
        }
        fs::FileTime joined;
        if (mine.year > 30827) {
            EXPECT_EQ(fs::joinSystemTime(mine, joined), zav::kErrorInvalidParameter)
                << "beyond SYSTEMTIME's years";
            continue;
        }
        ASSERT_EQ(fs::joinSystemTime(mine, joined), 0u);
        EXPECT_EQ(joined.ticks, row.ticks / 10000 * 10000) << "the round trip keeps milliseconds";
    }
    fs::SystemTime untouched;
    untouched.year = 42;
    EXPECT_EQ(fs::splitFileTime(fs::FileTime{0x8000000000000000u}, untouched), zav::kErrorInvalidParameter);
    EXPECT_EQ(fs::fileTimeToSystemTime(fs::FileTime{0x8000000000000000u}, untouched),
              zav::kErrorInvalidParameter);
    EXPECT_EQ(untouched.year, 42);
}

TEST(FileTimesTest, CalendarFieldsOutOfRangeAreRefused) {
    const fs::SystemTime cases[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2021, 13, 0, 1, 0, 0, 0, 0},   {2021, 2, 0, 29, 0, 0, 0, 0},
        {2021, 1, 0, 0, 0, 0, 0, 0},   {2021, 1, 0, 1, 24, 0, 0, 0},   {2021, 1, 0, 1, 0, 60, 0, 0},
        {2021, 1, 0, 1, 0, 0, 60, 0},  {2021, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const fs::SystemTime& fields : cases) {
        SCOPED_TRACE(fields.year * 10000 + fields.month * 100 + fields.day);
        fs::FileTime time{7};
        EXPECT_EQ(fs::joinSystemTime(fields, time), zav::kErrorInvalidParameter);
        EXPECT_EQ(time.ticks, 7u);
    }
}

} // namespace
