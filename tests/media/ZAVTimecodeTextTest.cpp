// SPDX-License-Identifier: Apache-2.0
// Frame counts to timecode fields and labels: boundary rows, every frame of a day, the refused counts.
#include "ZAVMedia.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

using UTIL::ConvertFramesToTC;
using UTIL::ConvertFramesToTCString;
using UTIL::ConvertTCToFrames;

/// The label of `count`, or "<refused: CODE>".
std::string label(std::int64_t count, std::uint32_t rate, bool drop) {
    char text[UTIL::kTCStringSize];
    const std::int32_t result = ConvertFramesToTCString(count, rate, drop, text, sizeof text);
    return result == S_OK ? std::string(text) : "<refused: " + zavtest::codeName(result) + ">";
}

TEST(ZAVTimecodeTextTest, LabelsTheBoundaryFrames) {
    const struct {
        std::int64_t count;
        std::uint32_t rate;
        bool drop;
        const char* label;
    } cases[] = {
        // Drop frame at 30: the first minute keeps every frame, minute 1 starts at frame 2.
        {0, 30, true, "00:00:00;00"},
        {1799, 30, true, "00:00:59;29"},
        {1800, 30, true, "00:01:00;02"},
        {3597, 30, true, "00:01:59;29"},
        {3598, 30, true, "00:02:00;02"},
        // The tenth minute keeps its first frames; the minutes after it drop again.
        {17981, 30, true, "00:09:59;29"},
        {17982, 30, true, "00:10:00;00"},
        {19781, 30, true, "00:10:59;29"},
        {19782, 30, true, "00:11:00;02"},
        {30570, 30, true, "00:17:00;02"},
        // Hours, and the last frame of 120 hours.
        {107891, 30, true, "00:59:59;29"},
        {107892, 30, true, "01:00:00;00"},
        {2589407, 30, true, "23:59:59;29"},
        {10789200, 30, true, "100:00:00;00"},
        {12947039, 30, true, "119:59:59;29"},
        // Drop frame at 60: four frame numbers.
        {3599, 60, true, "00:00:59;59"},
        {3600, 60, true, "00:01:00;04"},
        {35964, 60, true, "00:10:00;00"},
        {215784, 60, true, "01:00:00;00"},
        {25894079, 60, true, "119:59:59;59"},
        // Without drop frame at 30 and 60, and at rates that never drop (a colon even when asked to drop).
        {1800, 30, false, "00:01:00:00"},
        {108000, 30, false, "01:00:00:00"},
        {2591999, 30, false, "23:59:59:29"},
        {12959999, 30, false, "119:59:59:29"},
        {25919999, 60, false, "119:59:59:59"},
        {93079, 25, true, "01:02:03:04"},
        {93079, 25, false, "01:02:03:04"},
        {1087111, 24, true, "12:34:56:07"},
        {1740, 29, true, "00:01:00:00"},
        {1798, 29, true, "00:01:02:00"},
        {3000, 50, true, "00:01:00:00"},
        {10367999, 24, false, "119:59:59:23"},
        // The frames field is as wide as the rate's highest frame number.
        {431999, 1, false, "119:59:59:00"},
        {99, 100, false, "00:00:00:99"},
        {5, 120, false, "00:00:00:005"},
        {119, 120, false, "00:00:00:119"},
        {120, 120, false, "00:00:01:000"},
        {999, 1000, false, "00:00:00:999"},
        {1000, 1001, false, "00:00:00:1000"},
        {4294943999, 9942, false, "119:59:59:9941"},
        {4294943999, 9942, true, "119:59:59:9941"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " at " + std::to_string(c.rate) + (c.drop ? " drop" : ""));
        EXPECT_EQ(label(c.count, c.rate, c.drop), c.label);
        std::uint32_t h = 0;
        std::uint32_t m = 0;
        std::uint32_t s = 0;
        std::uint32_t f = 0;
        ASSERT_EQ(ConvertFramesToTC(c.count, c.rate, c.drop, &h, &m, &s, &f), S_OK);
        std::uint32_t back = 0;
        ASSERT_EQ(ConvertTCToFrames(h, m, s, f, c.rate, c.drop, &back), S_OK);
        EXPECT_EQ(back, c.count);
    }
}

/// Walks every label from `startHour`:00:00:00 to `endHour`:00:00:00 in order (skipping the frame numbers
/// that drop frame leaves out), with the count rising by one per label: the forward conversion of each
/// label must give the count, and the count's fields and label must be the label's. Gives the count at
/// `endHour`; fails at the first frame that disagrees.
std::int64_t walkLabels(std::uint32_t rate, bool drop, std::uint32_t startHour, std::uint32_t endHour) {
    const std::uint32_t skipped = drop && (rate == 30 || rate == 60) ? rate / 15 : 0;
    std::uint32_t start = 0;
    EXPECT_EQ(ConvertTCToFrames(startHour, 0, 0, 0, rate, drop, &start), S_OK);
    std::int64_t count = start;
    char expected[32];
    char text[UTIL::kTCStringSize];
    for (std::uint32_t h = startHour; h < endHour; ++h) {
        for (std::uint32_t m = 0; m < 60; ++m) {
            for (std::uint32_t s = 0; s < 60; ++s) {
                // The label up to the frames once a second; the frames' two digits written in the loop.
                const int prefix = std::snprintf(expected, sizeof expected, "%02u:%02u:%02u%c", h, m, s,
                                                 skipped != 0 ? ';' : ':');
                for (std::uint32_t f = (s == 0 && m % 10 != 0) ? skipped : 0; f < rate; ++f, ++count) {
                    expected[prefix] = static_cast<char>('0' + f / 10);
                    expected[prefix + 1] = static_cast<char>('0' + f % 10);
                    expected[prefix + 2] = '\0';
                    std::uint32_t forward = 0;
                    ConvertTCToFrames(h, m, s, f, rate, drop, &forward);
                    std::uint32_t fields[4] = {};
                    const std::int32_t made =
                        ConvertFramesToTC(count, rate, drop, &fields[0], &fields[1], &fields[2], &fields[3]);
                    const std::int32_t written =
                        ConvertFramesToTCString(count, rate, drop, text, sizeof text);
                    if (forward != count || made != S_OK || fields[0] != h || fields[1] != m ||
                        fields[2] != s || fields[3] != f || written != S_OK ||
                        std::strcmp(text, expected) != 0) {
                        ADD_FAILURE()
                            << "label " << expected << " is counted " << forward << "; count " << count
                            << " gives " << fields[0] << ":" << fields[1] << ":" << fields[2] << ":"
                            << fields[3] << ", \"" << (written == S_OK ? text : "refused") << "\"";
                        return count;
                    }
                }
            }
        }
    }
    return count;
}

TEST(ZAVTimecodeTextTest, EveryFrameOfADayAndItsLabelConvertBothWays) {
    const struct {
        std::uint32_t rate;
        bool drop;
        std::int64_t framesPerDay;
    } cases[] = {{30, true, 24 * 107892},
                 {60, true, 24 * 215784},
                 {24, false, 24 * 86400},
                 {25, false, 24 * 90000},
                 {30, false, 24 * 108000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + (c.drop ? " drop frame" : " non-drop"));
        EXPECT_EQ(walkLabels(c.rate, c.drop, 0, 24), c.framesPerDay);
    }
}

TEST(ZAVTimecodeTextTest, TheLastHourEndsAtTheMaximumDuration) {
    const struct {
        std::uint32_t rate;
        bool drop;
        std::int64_t end;
    } cases[] = {{30, true, UTIL::GetMaxDuration(30)},
                 {60, true, UTIL::GetMaxDuration(60)},
                 {25, true, UTIL::GetMaxDuration(25)},
                 {30, false, 432000 * 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + (c.drop ? " drop frame" : " non-drop"));
        EXPECT_EQ(walkLabels(c.rate, c.drop, 119, 120), c.end);
        EXPECT_NE(label(c.end - 1, c.rate, c.drop).find("119:59:59"), std::string::npos);
        EXPECT_EQ(label(c.end, c.rate, c.drop), "<refused: " + zavtest::codeName(E_INVALIDARG) + ">");
    }
}

TEST(ZAVTimecodeTextTest, LabelsInAnExactBufferAgreeWithLabelsInAFullOneOverTheWholeDuration) {
    // Around each boundary of every ten minutes of the 120 hours, where the hours reach three digits too:
    // the label written where any label fits and the label written into a buffer of exactly its length
    // must be the same text, that of the count's fields.
    for (const std::uint32_t rate : {30u, 60u}) {
        const std::uint32_t drop = rate / 15;
        const std::uint32_t tenMinutes = 600 * rate - 9 * drop;
        const std::uint32_t offsets[] = {0,
                                         drop - 1,
                                         drop,
                                         60 * rate - 1,
                                         60 * rate,
                                         60 * rate + 1,
                                         5 * (60 * rate - drop) + drop,
                                         tenMinutes - 1};
        for (std::int64_t block = 0; block < 720; ++block) {
            for (const std::uint32_t offset : offsets) {
                const std::int64_t count = block * tenMinutes + offset;
                SCOPED_TRACE(std::to_string(count) + " at " + std::to_string(rate));
                std::uint32_t f[4] = {};
                ASSERT_EQ(ConvertFramesToTC(count, rate, true, &f[0], &f[1], &f[2], &f[3]), S_OK);
                std::uint32_t back = 0;
                ConvertTCToFrames(f[0], f[1], f[2], f[3], rate, true, &back);
                EXPECT_EQ(back, count);
                char expected[32];
                std::snprintf(expected, sizeof expected, "%02u:%02u:%02u;%02u", f[0], f[1], f[2], f[3]);
                char full[UTIL::kTCStringSize];
                ASSERT_EQ(ConvertFramesToTCString(count, rate, true, full, sizeof full), S_OK);
                EXPECT_STREQ(full, expected);
                const std::size_t needed = std::strlen(expected) + 1;
                char exact[UTIL::kTCStringSize + 1];
                std::memset(exact, 'x', sizeof exact);
                ASSERT_EQ(ConvertFramesToTCString(count, rate, true, exact, needed), S_OK);
                EXPECT_STREQ(exact, expected);
                EXPECT_EQ(exact[needed], 'x');
            }
        }
    }
}

TEST(ZAVTimecodeTextTest, RefusesCountsOutsideTheMaximumDurationAndRatesWithoutOneAndWritesNothing) {
    constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
    const struct {
        std::int64_t count;
        std::uint32_t rate;
        bool drop;
    } cases[] = {
        {-1, 30, true},
        {kMin64, 25, false},
        {12947040, 30, true},
        {12960000, 30, false},
        {25894080, 60, true},
        {25920000, 60, false},
        {10800000, 25, true},
        {kMax64, 24, false},
        {std::int64_t{1} << 32, 9942, false},
        {4294944000, 9942, false},
        // No rate, and the rates whose 120 hours overflow a 32-bit count.
        {0, 0, false},
        {0, 9943, false},
        {0, std::numeric_limits<std::uint32_t>::max(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " at " + std::to_string(c.rate) + (c.drop ? " drop" : ""));
        char text[UTIL::kTCStringSize];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(zavtest::codeName(ConvertFramesToTCString(c.count, c.rate, c.drop, text, sizeof text)),
                  zavtest::codeName(E_INVALIDARG));
        EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, 'x'));
        std::uint32_t fields[4] = {7, 7, 7, 7};
        EXPECT_EQ(zavtest::codeName(ConvertFramesToTC(c.count, c.rate, c.drop, &fields[0], &fields[1],
                                                      &fields[2], &fields[3])),
                  zavtest::codeName(E_INVALIDARG));
        EXPECT_EQ(fields[0] + fields[1] + fields[2] + fields[3], 28u);
    }
}

TEST(ZAVTimecodeTextTest, RefusesNullPointersAndBuffersTooSmallForTheLabel) {
    std::uint32_t v = 0;
    EXPECT_EQ(ConvertFramesToTC(0, 30, true, nullptr, &v, &v, &v), E_INVALIDARG);
    EXPECT_EQ(ConvertFramesToTC(0, 30, true, &v, nullptr, &v, &v), E_INVALIDARG);
    EXPECT_EQ(ConvertFramesToTC(0, 30, true, &v, &v, nullptr, &v), E_INVALIDARG);
    EXPECT_EQ(ConvertFramesToTC(0, 30, true, &v, &v, &v, nullptr), E_INVALIDARG);
    EXPECT_EQ(ConvertFramesToTCString(0, 30, true, nullptr, UTIL::kTCStringSize), E_INVALIDARG);
    // The label's length and its zero is enough, one byte less is not.
    const struct {
        std::int64_t count;
        std::uint32_t rate;
        const char* label;
    } cases[] = {
        {0, 30, "00:00:00;00"}, {10789200, 30, "100:00:00;00"}, {4294943999, 9942, "119:59:59:9941"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t needed = std::strlen(c.label) + 1;
        char text[UTIL::kTCStringSize + 1];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(ConvertFramesToTCString(c.count, c.rate, true, text, needed - 1), E_INVALIDARG);
        EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, 'x'));
        ASSERT_EQ(ConvertFramesToTCString(c.count, c.rate, true, text, needed), S_OK);
        EXPECT_STREQ(text, c.label);
        EXPECT_EQ(text[needed], 'x');
        EXPECT_LE(needed, UTIL::kTCStringSize);
    }
}

TEST(ZAVTimecodeTextTest, NonDropLabelFitsABufferOfExactlyItsLengthAndNoLess) {
    const struct {
        std::int64_t count;
        std::uint32_t rate;
        bool drop; ///< asked for, at a rate that has no drop frame or without it
        const char* label;
    } cases[] = {
        {0, 25, false, "00:00:00:00"},
        {107999, 30, false, "00:59:59:29"},
        {431999, 120, false, "00:59:59:119"},
        {25 * 3600 * 100, 25, false, "100:00:00:00"},
        {25 * 3600 * 120 - 1, 25, true, "119:59:59:24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t needed = std::strlen(c.label) + 1;
        char exact[UTIL::kTCStringSize + 1];
        std::memset(exact, 'x', sizeof exact);
        ASSERT_EQ(zavtest::codeName(ConvertFramesToTCString(c.count, c.rate, c.drop, exact, needed)),
                  zavtest::codeName(S_OK));
        EXPECT_STREQ(exact, c.label);
        EXPECT_EQ(exact[needed], 'x'); // nothing past the room given
        char short_[UTIL::kTCStringSize + 1];
        std::memset(short_, 'x', sizeof short_);
        EXPECT_EQ(zavtest::codeName(ConvertFramesToTCString(c.count, c.rate, c.drop, short_, needed - 1)),
                  zavtest::codeName(E_INVALIDARG));
        EXPECT_EQ(std::string(short_, sizeof short_), std::string(sizeof short_, 'x')); // nothing written
    }
}

} // namespace
