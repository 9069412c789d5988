// SPDX-License-Identifier: Apache-2.0
// Timecode to frame count and maximum durations: the boundary rows, the SMPTE 12M identity, wrapping.
#include "ZAVMedia.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using UTIL::ConvertTCToFrames;
using UTIL::GetMaxDuration;

std::uint32_t frameCount(std::uint32_t h, std::uint32_t m, std::uint32_t s, std::uint32_t f,
                         std::uint32_t rate, bool drop) {
    std::uint32_t count = 0xDEADBEEFu;
    EXPECT_EQ(ConvertTCToFrames(h, m, s, f, rate, drop, &count), S_OK);
    return count;
}

TEST(ZAVTimecodeTest, ConvertsTheBoundaryTimecodes) {
    const struct {
        std::uint32_t h, m, s, f, rate;
        bool drop;
        std::uint32_t expected;
    } cases[] = {
        // Zero at every rate.
        {0, 0, 0, 0, 24, false, 0},
        {0, 0, 0, 0, 30, true, 0},
        {0, 0, 0, 0, 60, true, 0},
        {0, 0, 0, 0, 0, true, 0},
        // One hour at 30, with and without drop-frame.
        {1, 0, 0, 0, 30, true, 107892},
        {1, 0, 0, 0, 30, false, 108000},
        // First minute rollover at 30: 00:01:00:02 is the first label of minute 1, 00:01:00:00 is dropped
        // and lands on the count of 00:00:59:28.
        {0, 0, 59, 28, 30, true, 1798},
        {0, 1, 0, 0, 30, true, 1798},
        {0, 1, 0, 2, 30, true, 1800},
        // Tenth minute keeps its frames; later minutes drop again.
        {0, 9, 59, 29, 30, true, 17981},
        {0, 10, 0, 0, 30, true, 17982},
        {0, 17, 0, 2, 30, true, 30570},
        // Last frame of the day.
        {23, 59, 59, 29, 30, true, 2589407},
        {23, 59, 59, 29, 30, false, 2591999},
        // At 60 four numbers drop.
        {0, 1, 0, 4, 60, true, 3600},
        {1, 0, 0, 0, 60, true, 215784},
        {1, 0, 0, 0, 60, false, 216000},
        // No drop at other rates, whatever the flag.
        {1, 2, 3, 4, 25, true, 93079},
        {1, 2, 3, 4, 25, false, 93079},
        {12, 34, 56, 7, 24, true, 1087111},
        {12, 34, 56, 7, 24, false, 1087111},
        {0, 1, 0, 0, 29, true, 1740},
        {0, 1, 0, 0, 59, true, 3540},
        {0, 1, 0, 0, 50, true, 3000},
        // Out-of-range fields go through the same formula.
        {0, 0, 60, 0, 30, true, 1800},
        {0, 60, 0, 0, 30, true, 107892},
        {0, 0, 0, 45, 30, true, 45},
        {2, 3, 4, 5, 0, true, 5},
        // Wraps modulo 2^32: 40000 hours at rate 30 without drop is 4320000000 frames.
        {40000, 0, 0, 0, 30, false, 25032704},
        {0, 0, 0, 0xFFFFFFFFu, 30, false, 0xFFFFFFFFu},
        {0, 0, 1, 0xFFFFFFFFu, 30, false, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s << ":" << c.f << " at " << c.rate
                                        << (c.drop ? " drop" : " non-drop"));
        EXPECT_EQ(frameCount(c.h, c.m, c.s, c.f, c.rate, c.drop), c.expected);
    }
}

TEST(ZAVTimecodeTest, DropFrameCountsMatchTheSmpteFormulaForEveryMinuteOfTheDay) {
    const struct { std::uint32_t rate, drop; } rates[] = {{30, 2}, {60, 4}};
    for (const auto& r : rates) {
        for (std::uint32_t h = 0; h < 24; ++h) {
            for (std::uint32_t m = 0; m < 60; ++m) {
                const std::uint32_t totalMinutes = 60 * h + m;
                // The first label of the minute: a dropping minute starts at frame number `drop`.
                const std::uint32_t first = (m % 10 == 0) ? 0 : r.drop;
                for (const std::uint32_t s : {0u, 59u}) {
                    const std::uint32_t f = (s == 0) ? first : r.rate - 1;
                    const std::uint32_t expected =
                        (3600 * h + 60 * m + s) * r.rate + f - r.drop * (totalMinutes - totalMinutes / 10);
                    std::uint32_t count = 0;
                    ASSERT_EQ(ConvertTCToFrames(h, m, s, f, r.rate, true, &count), S_OK);
                    ASSERT_EQ(count, expected) << h << ":" << m << ":" << s << ":" << f << " at " << r.rate;
                }
            }
        }
    }
}

TEST(ZAVTimecodeTest, DropFrameLabelsAreConsecutiveAcrossEveryMinuteBoundary) {
    // The last label of each minute and the first label of the next are one frame apart.
    for (const std::uint32_t rate : {30u, 60u}) {
        const std::uint32_t drop = rate == 30 ? 2 : 4;
        for (std::uint32_t minute = 1; minute < 24 * 60; ++minute) {
            const std::uint32_t h = minute / 60;
            const std::uint32_t m = minute % 60;
            const std::uint32_t prevH = (minute - 1) / 60;
            const std::uint32_t prevM = (minute - 1) % 60;
            std::uint32_t last = 0;
            std::uint32_t first = 0;
            ASSERT_EQ(ConvertTCToFrames(prevH, prevM, 59, rate - 1, rate, true, &last), S_OK);
            ASSERT_EQ(ConvertTCToFrames(h, m, 0, m % 10 == 0 ? 0 : drop, rate, true, &first), S_OK);
            ASSERT_EQ(first, last + 1) << "minute " << minute << " at " << rate;
        }
    }
}

TEST(ZAVTimecodeTest, NullOutputIsAnInvalidArgument) {
    EXPECT_EQ(zavtest::codeName(ConvertTCToFrames(1, 2, 3, 4, 30, true, nullptr)),
              zavtest::codeName(E_INVALIDARG));
}

TEST(ZAVTimecodeTest, GivesTheMaximumDurationAtEachRate) {
    const struct {
        std::uint32_t rate, expected;
    } cases[] = {
        {0, 0},         {1, 432000},        {24, 10368000}, {25, 10800000},
        {29, 12528000}, {30, 12947040},     {50, 21600000}, {59, 25488000},
        {60, 25894080}, {9942, 4294944000}, {9943, 408704}, {0xFFFFFFFFu, 0xFFF96880u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate);
        EXPECT_EQ(GetMaxDuration(c.rate), c.expected);
    }
}

TEST(ZAVTimecodeTest, MaximumDurationIsOneHundredTwentyHoursInDropFrame) {
    for (const std::uint32_t rate : {24u, 25u, 29u, 30u, 48u, 50u, 59u, 60u, 120u}) {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        EXPECT_EQ(GetMaxDuration(rate), frameCount(120, 0, 0, 0, rate, true));
    }
}

} // namespace
