// SPDX-License-Identifier: Apache-2.0
// Frame ranges as text both ways, the missing frames of a range and the timecode of a range.
#include "ZAVResult.h"
#include "ZAVSequence.h"
#include "ZAVTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using Frames = std::vector<std::int64_t>;

// The two ends of the 64-bit range lie 2^64 - 1 apart, which a signed difference cannot hold; the
// rows that use them test the arithmetic at that edge.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(ZAVFrameRangeTest, WritesRunsStepsAndNegativeFramesAndReadsThemBack) {
    // Two neighbouring frames already make a run ("1-2"), but a larger step needs three frames. In
    // 1,2,3,5,7,8,9 the frame 3 is used up by the first run, and 5,7 alone are too few for a step
    // of 2, so 5 stands by itself. In the last row both steps are 2^63 - 1, which makes one run
    // over nearly the whole range.
    const struct {
        Frames frames;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{7}, "7"},
        {{1, 2}, "1-2"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "1-10"},
        {{1, 3, 5, 7, 9}, "1-9x2"},
        {{1, 5}, "1,5"},                               // two frames a step apart are not a run
        {{1, 5, 6, 7}, "1,5-7"},
        {{1, 5, 9, 13, 14, 15, 16, 17}, "1-13x4,14-17"}, // the run of the first two frames is taken first
        {{1, 2, 3, 5, 7, 8, 9}, "1-3,5,7-9"},
        {{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}, "-5-5"},
        {{-10, -9, -8, -7, -6, -5}, "-10--5"},
        {{-9, -6, -3}, "-9--3x3"},
        {{2147483647, 2147483648, 4294967296}, "2147483647-2147483648,4294967296"},
        {{kMin, kMax}, "-9223372036854775808,9223372036854775807"},
        {{kMin, 0, kMax}, "-9223372036854775808,0,9223372036854775807"}, // steps 2^63 and 2^63 - 1
        {{kMin, -1, kMax - 1}, "-9223372036854775808-9223372036854775806x9223372036854775807"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        // The old contents show that the result replaces the string and is not appended, even when
        // the result is empty.
        std::string text = "old";
        ASSERT_EQ(UTIL::FormatFrameRange(row.frames, text), S_OK);
        EXPECT_EQ(text, row.text);
        // The first row has to clear this 42, since empty text is a valid range without frames.
        Frames back = {42};
        ASSERT_EQ(UTIL::ParseFrameRange(row.text, back), S_OK);
        EXPECT_EQ(back, row.frames);
    }
}

TEST(ZAVFrameRangeTest, ReadsOverlappingAndDownwardPartsAsOneAscendingSet) {
    const struct {
        // A part may run downward, and its step need not land on the second number: "1-10x4" stops
        // at 9 because 13 would be past the end. A frame named twice, like the 2 in "5,1-3,2", is
        // kept once.
        const char* text;
        Frames frames;
    } cases[] = {
        {"10-1x3", {1, 4, 7, 10}},
        {"3-1", {1, 2, 3}},
        {"1-10x4", {1, 5, 9}},
        {"5,1-3,2", {1, 2, 3, 5}},
        {"0-0x5", {0}},
        {"-3--1,-2", {-3, -2, -1}},
        {"007", {7}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        Frames frames;
        ASSERT_EQ(UTIL::ParseFrameRange(row.text, frames), S_OK);
        EXPECT_EQ(frames, row.frames);
    }
}

TEST(ZAVFrameRangeTest, RefusesMalformedTextAndLeavesTheFramesAlone) {
    const char* refused[] = {
        ",", "1,", ",1", "1,,2", "1-", "-", "1-x2", "1-5x", "1-5x0", "1x2", " 1", "1 ", "1 - 2", "1--", "a",
        "1-5x-1", "9223372036854775808", "-9223372036854775809", "1-5x18446744073709551616", "1;2", "1:2",
        // The whole 64-bit range is 2^64 frames, more than any limit.
        "-9223372036854775808-9223372036854775807",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        Frames frames = {42};
        EXPECT_EQ(UTIL::ParseFrameRange(text, frames), E_INVALIDARG);
        EXPECT_EQ(frames, Frames{42});
    }
    Frames frames;
    // A null text is an error, unlike the empty text, which reads as no frames.
    EXPECT_EQ(UTIL::ParseFrameRange(nullptr, frames), E_INVALIDARG);
    // The limit on the frames a text makes, overlapping parts counted as often as they are given.
    EXPECT_EQ(UTIL::ParseFrameRange("1-10", frames, 10), S_OK);
    EXPECT_EQ(UTIL::ParseFrameRange("1-11", frames, 10), E_INVALIDARG);
    // 5 and 6 frames make 11 against the limit of 10, although the set itself would hold only six.
    EXPECT_EQ(UTIL::ParseFrameRange("1-5,1-6", frames, 10), E_INVALIDARG);
    // Without a third argument a default limit applies, and it is below these 10^12 frames.
    EXPECT_EQ(UTIL::ParseFrameRange("1-1000000000000", frames), E_INVALIDARG);
    std::string text = "old";
    // The frames must be strictly ascending: a repeated frame is refused just like a falling one,
    // and the text keeps its old value.
    EXPECT_EQ(UTIL::FormatFrameRange(Frames{1, 1}, text), E_INVALIDARG);
    EXPECT_EQ(UTIL::FormatFrameRange(Frames{2, 1}, text), E_INVALIDARG);
    EXPECT_EQ(text, "old");
}

TEST(ZAVFrameRangeTest, WritesTheMissingFramesOfAGapOfAnySizeAsOnePart) {
    const struct {
        Frames frames;
        const char* text;
        // Counts the frames and not the parts: 2-4, 6-8 and 10-12 give 9. Between kMin and kMax
        // 2^64 - 2 frames are missing, which only fits an unsigned count.
        std::uint64_t count;
    } cases[] = {
        {{}, "", 0},
        {{5}, "", 0},
        {{1, 2, 3}, "", 0},
        {{1, 5, 9, 13, 14, 15, 16, 17}, "2-4,6-8,10-12", 9},
        {{1000, 1001, 1002, 1004, 1005, 1006}, "1003", 1},
        {{-2, 2}, "-1-1", 3},
        {{kMin, kMax}, "-9223372036854775807-9223372036854775806", std::numeric_limits<std::uint64_t>::max() - 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        std::string text = "old";
        // Starts at a value that no row expects, so a count of 0 has to be written as well.
        std::uint64_t count = 99;
        ASSERT_EQ(UTIL::FormatMissingFrames(row.frames, text, &count), S_OK);
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(count, row.count);
    }
    std::string text;
    EXPECT_EQ(UTIL::FormatMissingFrames(Frames{3, 3}, text, nullptr), E_INVALIDARG);
}

TEST(ZAVFrameRangeTest, GivesTheTimecodeOfTheFirstAndLastFrameAndTheDuration) {
    const struct {
        std::int64_t first;
        std::int64_t last;
        std::uint32_t rate;
        bool drop;
        // Frame 1001 at 24 is 41 * 24 + 17, hence 00:00:41:17. Drop frame labels have ";" before
        // the frames, and a rate of 120 needs three frame digits.
        const char* firstLabel;
        const char* lastLabel;
        // Both ends belong to the range, so 1001 to 1100 lasts 100 frames, 4 * 24 + 4, hence
        // 00:00:04:04. A drop frame hour at 30 has 108000 - 2 * 54 = 107892 frames, because two
        // labels are skipped in 54 of its minutes.
        const char* duration;
    } cases[] = {
        {0, 0, 24, false, "00:00:00:00", "00:00:00:00", "00:00:00:01"},
        {1001, 1100, 24, false, "00:00:41:17", "00:00:45:20", "00:00:04:04"},
        // Drop frame at 30: the duration counts in the same way as the labels.
        {1799, 1800, 30, true, "00:00:59;29", "00:01:00;02", "00:00:00;02"},
        {0, 107891, 30, true, "00:00:00;00", "00:59:59;29", "01:00:00;00"},
        // The whole of 120 hours: a duration that no frame's label spells.
        {0, 432000 * 24 - 1, 24, false, "00:00:00:00", "119:59:59:23", "120:00:00:00"},
        {0, 432000 * 120 - 1, 120, false, "00:00:00:000", "119:59:59:119", "120:00:00:000"},
        {0, 107892 * 120 - 1, 30, true, "00:00:00;00", "119:59:59;29", "120:00:00;00"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.first) + "-" + std::to_string(row.last) + " at " + std::to_string(row.rate));
        UTIL::ZAVRangeTimecode timecode{};
        ASSERT_EQ(UTIL::ConvertFrameRangeToTC(row.first, row.last, row.rate, row.drop, &timecode), S_OK);
        EXPECT_STREQ(timecode.first, row.firstLabel);
        EXPECT_STREQ(timecode.last, row.lastLabel);
        EXPECT_STREQ(timecode.duration, row.duration);
        EXPECT_EQ(timecode.durationFrames, row.last - row.first + 1);
    }
}

TEST(ZAVFrameRangeTest, RefusesARangeWithoutTimecode) {
    const struct {
        std::int64_t first;
        // The last frame allowed at 24 is 432000 * 24 - 1, so the third row is one frame too far.
        std::int64_t last;
        std::uint32_t rate;
    } cases[] = {
        {-1, 5, 24},              // before 00:00:00:00
        {5, 4, 24},               // backwards
        {0, 432000 * 24, 24},     // past 120 hours
        {kMin, kMax, 24},
        {0, 1, 0},                // no rate
        {0, 1, 9943},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.first) + "-" + std::to_string(row.last) + " at " + std::to_string(row.rate));
        UTIL::ZAVRangeTimecode timecode{};
        timecode.durationFrames = 7;
        EXPECT_EQ(UTIL::ConvertFrameRangeToTC(row.first, row.last, row.rate, false, &timecode), E_INVALIDARG);
        EXPECT_EQ(timecode.durationFrames, 7) << "nothing written";
    }
    // The range and the rate are valid here, which leaves the null output as the reason for the
    // refusal.
    EXPECT_EQ(UTIL::ConvertFrameRangeToTC(0, 1, 24, false, nullptr), E_INVALIDARG);
}

} // namespace
